#pragma once
// Top-level windows. One window class for every form; its window procedure calls the form's
// virtual WndProc, which a form overrides like a message map (handle what it wants, pass the
// rest to TForm::WndProc).
#include <windows.h>
#include <vector>
#include "platform/Controls.h"

enum TPosition { poDesigned, poScreenCenter, poDesktopCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
typedef unsigned TBorderIcons;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL };

typedef std::function<void(TComponent* sender, TCloseAction& action)> TCloseEvent;
typedef std::function<void(TComponent* sender, bool& canClose)> TCloseQueryEvent;

class TTimer;

// A derived form's destructor should call DestroyHandle() first, so that no message reaches
// its handlers while its members are being destroyed.
class TForm : public TWinControl {
public:
    explicit TForm(const std::string& name);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Window icon (WM_SETICON, big and small; not owned).
    void SetIcon(HICON icon);

    // Outer bounds in screen coordinates (TWinControl::Left/Top/Width/Height/SetBounds);
    // SetBounds keeps the size within the constraints.
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetClientSize(int width, int height);

    // Size constraints of the outer size (0 = none); also given to WM_GETMINMAXINFO.
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetConstraints(int minWidth, int minHeight, int maxWidth = 0, int maxHeight = 0);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);   // before the window is created
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);       // before the window is created
    bool StayOnTop() const { return stayOnTop_; }
    void SetStayOnTop(bool stayOnTop);
    // poScreenCenter: centred on the primary work area whenever the form comes on screen.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    // Like a dialog: when the form is activated the keyboard focus goes to one of its
    // controls, the one that had it when the form was deactivated (another window, a
    // common dialog, came in front), else (as each time it comes on screen) the first tab
    // stop. Off by default: the form's own window takes the focus.
    void SetDialogFocus(bool on) { dialogFocus_ = on; }
    // Form-level key events run before the focused control's when KeyPreview is on.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }

    // Visible / Show / Hide (TWinControl) show with activation; ShowNoActivate shows without
    // taking the focus from the program in front.
    void SetVisible(bool visible) override;
    void ShowNoActivate();
    void BringToFront();
    // Runs the form modally: other windows of the program are disabled until ModalResult is
    // set (a button with a ModalResult, or Close()); returns it.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // The controls' windows wait until the form is first shown or one of them is needed;
    // then all are made, in their order, and OnCreate runs. Set before the form's window is
    // made. Off by default (they are made with the form's window).
    void SetControlsOnDemand(bool onDemand) { controlsOnDemand_ = onDemand; }
    bool ControlsPending() const { return controlsPending_; }
    // Makes the controls' windows now when they are waiting.
    void CreateControls();
    // OnCloseQuery may refuse; OnClose picks the action (caHide by default). Closing the
    // application's main form ends the message loop.
    void Close();

    // Window placement (GetWindowPlacement / SetWindowPlacement); without a window the
    // placement is computed from the bounds (a centred form: where it would open), and
    // setting it moves the bounds.
    WINDOWPLACEMENT GetPlacement() const;
    void SetPlacement(const WINDOWPLACEMENT& placement);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCreate;  // after the window and its children's windows were created

    // The form behind a window of this layer's form class, or nullptr.
    static TForm* FromFormHandle(HWND hwnd);

protected:
    // The message map: the form's window procedure. Pass what is not handled to the base.
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void HandleCreated() override;
    bool MakesChildWindows() const override { return !controlsOnDemand_; }
    DWORD WindowStyle() const;
    DWORD WindowExStyle() const;
    // Outer size for a client size under the form's styles.
    SIZE OuterSizeForClient(int clientWidth, int clientHeight) const;
    void ClampSize(int& width, int& height) const;
    bool CloseQuery();
    void PlaceByPosition();
    bool Centred() const;
    // Top-left corner that centres the form on the primary work area.
    POINT CentredOrigin() const;

private:
    static LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    std::string caption_;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    bool stayOnTop_ = false;
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    bool dialogFocus_ = false;
    HWND lastFocus_ = nullptr;  // the control to focus again on activation
    bool modal_ = false;
    int modalResult_ = 0;
    bool closing_ = false;
    bool controlsOnDemand_ = false;
    bool controlsPending_ = false;
    HICON icon_ = nullptr;
};
