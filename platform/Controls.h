#pragma once
// Controls of the program's forms: thin objects over Win32 child windows.
//
// Conventions (the same for every class of this layer):
// - A property is a getter named after it and a setter named Set + its name:
//   Checked() / SetChecked(bool), Value() / SetValue(...), Font() / SetFont(const TFont&).
//   List-valued properties (Lines, Items) are returned by const reference and set whole.
// - Events are public std::function members named On... (OnClick, OnChange, ...); empty = none.
//   Their first argument is the sender (nullptr when code calls a handler without one).
// - A control object holds its value whether or not its window exists; a setter pushes the
//   value to the window when there is one, and creating the window pushes every value.
//   What the user changes in the window is copied back at once, so getters never ask Windows.
// - Setting a value from code never fires the user's event (OnClick, OnChange, OnClickCheck);
//   Click() runs the click handling exactly as a mouse click would.
// - Windows are created explicitly: HandleNeeded() creates the window of a control and of every
//   parent it needs; a form creates its children's windows when its own is created (or, with
//   TForm::SetControlsOnDemand, when it is first shown or one of them is needed). Handle()
//   never creates; it returns nullptr while no window exists.
// - Every component takes (parent or owner, name) in its constructor; children are created and
//   laid out in construction order. Objects are never copied.
// - No exception leaves a window procedure: an escaping one goes to Application's exception
//   display (Application.h).
// - Anchors: a control keeps its distances to the edges it is anchored to, measured when it is
//   placed (SetBounds / SetAnchors); so size a form (and its containers) before placing the
//   controls in it. Any change of a parent's size moves them at once, with or without windows.
// - The exception to "values live in the object": TRichEdit's text and character formats live
//   in its window, which its text operations create on demand (with its form's).
//
// Files: Application.h (Application), Forms.h (TForm), Timer.h, Controls.h (this),
// RichEdit.h (+ TRichEditLayoutHost for TextLayoutHost.h), Menus.h, Dialogs.h, Graphics.h
// (TColor, TFont, TImageList), StringList.h, Monitors.h, Seams.h.
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/StringList.h"

class TForm;
class TPopupMenu;

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
typedef unsigned TAnchors;  // a set of TAnchorKind bits; default akLeft | akTop

enum TShiftStateFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
typedef unsigned TShiftState;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCursor { crDefault, crArrow, crHandPoint, crIBeam };

typedef std::function<void(TComponent* sender)> TNotifyEvent;
typedef std::function<void(TComponent* sender, WORD& key, TShiftState shift)> TKeyEvent;
typedef std::function<void(TComponent* sender, char& key)> TKeyPressEvent;
typedef std::function<void(TComponent* sender, TMouseButton button, TShiftState shift,
                           int x, int y)> TMouseEvent;

// A task killer closes every top-level window of a process, the hidden ones too: a window
// of a control that is top-level (a form's tooltip, a combo box's drop-down list) ignores
// the close and stays as long as its control, which would otherwise lose it for good.
void KeepThroughOutsideClose(HWND hwnd);

// The shift state of a message's wParam (MK_ flags) plus the keyboard's Alt state.
TShiftState ShiftStateFromMouseFlags(WPARAM wParam);
TShiftState CurrentKeyShiftState();

// Base of every windowed control and of TForm.
class TWinControl : public TComponent {
public:
    // parent: the control that contains this one (nullptr for a form). The owner is the
    // parent's form, so every control of a form can be found by name on the form.
    TWinControl(TWinControl* parent, const std::string& name);
    ~TWinControl() override;

    TWinControl* Parent() const { return parent_; }
    const std::vector<TWinControl*>& Controls() const { return children_; }
    // The form this control is on (itself for a form).
    TForm* ParentForm() const;

    // Bounds in the parent's client coordinates (a form: screen coordinates, outer size).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    // The client area's size (for plain controls their whole size).
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;

    // Edges kept at a fixed distance from the parent's matching edges when the parent resizes.
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);

    // The font; a control with ParentFont() uses its parent's font until one is set.
    const TFont& Font() const;
    virtual void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    // Menu opened by a right click (WM_CONTEXTMENU) on the control.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    HWND Handle() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }
    // Creates the window (and the parents' windows first) when it does not exist yet.
    void HandleNeeded();
    // Destroys the window and its children's; the object keeps every value.
    void DestroyHandle();
    // SendMessage to the window; 0 without one.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    void SetFocus();
    bool Focused() const;

    // The object behind one of this layer's windows, or nullptr.
    static TWinControl* FromHandle(HWND hwnd);

    // The keyboard of a dialog, for every form: run by the message loop on a key message
    // before it is translated, so a key used here gives no character. Tab and Shift+Tab
    // move through the tab stops in layout order; arrow keys move within a radio group;
    // Enter clicks the focused push button, else the form's default button; Esc clicks the
    // cancel button; Alt+letter clicks the control whose caption marks that letter. The
    // key events of the control (and the form's key preview) see the key first; then the
    // control is asked about this very key (WM_GETDLGCODE with the message): one that
    // wants the message keeps it, one that wants Tab or the arrows keeps those. Ctrl+Tab,
    // Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp turn the pages of a page control. True when used.
    static bool DialogMessage(const MSG& msg);
    // After the loop dispatched a message that DialogMessage let through.
    static void DialogMessageDispatched();
    // Visible and enabled on screen.
    bool Reachable() const;
    // The first tab stop of this control and its children (on a page control, the first
    // control of the shown page), nullptr when none.
    HWND FirstTabStop();

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;  // the control received the keyboard focus
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    // Creates the window itself (the parent's exists); returns it. Called by HandleNeeded.
    virtual HWND CreateWindowHandle(HWND parentWindow);
    // After creation: push the values held in the object into the new window.
    virtual void PushValues() {}
    // After the window and its children's windows were created.
    virtual void HandleCreated() {}
    // False when the children's windows are not made together with this one.
    virtual bool MakesChildWindows() const { return true; }
    // Called before the window is destroyed: copy back anything not yet copied.
    virtual void PullValues() {}
    // A WM_COMMAND notification from this control's window (reflected by its parent).
    virtual void CommandNotify(WORD /*code*/) {}
    // A WM_NOTIFY from this control's window; result goes back to the sender.
    virtual LRESULT NotifyNotify(NMHDR* /*hdr*/) { return 0; }
    // WM_DRAWITEM / WM_MEASUREITEM reflected from the parent.
    virtual bool DrawItem(DRAWITEMSTRUCT* /*dis*/) { return false; }
    virtual bool MeasureItem(MEASUREITEMSTRUCT* /*mis*/) { return false; }
    // The control's own message handling; call the base for the default.
    virtual LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The system's processing for this window (DefSubclassProc, or DefWindowProc for forms).
    virtual LRESULT DefaultWndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Shared handling of reflected notifications, mouse, keys, cursor and bounds; true when
    // the message was handled and result set.
    bool CommonMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Helpers for CreateWindowHandle of child controls.
    HWND CreateChild(HWND parentWindow, const char* className, DWORD style, DWORD exStyle,
                     const std::string& text);
    // Records the current distances to the parent's edges (after an explicit SetBounds).
    void RecordAnchorDistances();
    // Lays out the children after this control's client size changed.
    void RealignChildren();
    // The font's GDI handle as sent with WM_SETFONT.
    void ApplyFontToWindow();
    // ApplyFontToWindow here and in every child that uses its parent's font.
    void ApplyFontTree();
    // Keys: runs the form's key preview and this control's key events; true when swallowed.
    bool DoKeyDown(WORD& key);
    bool DoKeyPress(char& key);
    // The dialog action of a key down (msg.hwnd: this control's window, or a window inside
    // it); true when the key was used.
    bool DialogKey(const MSG& msg);
    // Tab stops of this control and its children, in the order Tab visits them: the
    // control's own, then its children row by row (controls whose vertical extents
    // overlap share a row), left to right in a row. Only visible, enabled windows.
    void CollectTabStops(std::vector<HWND>& out);
    virtual void AddOwnTabStops(std::vector<HWND>& out);
    // Moves the focus to the next (or previous) tab stop of this form after `from`.
    void SelectNextTabStop(HWND from, bool forward);
    // The focus to a tab stop as the keyboard puts it there (an edit's text selected).
    static void FocusTabStop(HWND target);
    // Alt+letter: clicks this control (or one inside it) when its caption marks ch.
    virtual bool DialogChar(char ch);
    // An arrow key on focus, a window of this control; true when used.
    virtual bool ArrowKey(HWND /*focus*/, WORD /*key*/) { return false; }
    // WM_KEYDOWN / WM_SYSKEYDOWN in the control's window: its key events, then the dialog
    // action (unless the message loop ran both already); true when the key was used.
    bool KeyDownMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void SetHandle(HWND hwnd) { hwnd_ = hwnd; }
    // Bounds update without moving the window (the window moved itself).
    void UpdateBoundsFromWindow();
    // A solid brush of Color() for WM_CTLCOLOR*, owned by the control.
    HBRUSH BackgroundBrush();

    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void AttachToWindow(HWND hwnd);  // property + subclass
    void DetachFromWindow();

    TWinControl* parent_;
    std::vector<TWinControl*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAnchors anchors_ = akLeft | akTop;
    int anchorRight_ = 0, anchorBottom_ = 0;  // distances to the parent's right/bottom
    bool anchorsRecorded_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = false;
    bool parentFont_ = true;
    TFont font_;
    TColor color_ = clDefault;
    TCursor cursor_ = crDefault;
    std::string hint_;
    TPopupMenu* popupMenu_ = nullptr;
    HWND hwnd_ = nullptr;
    HBRUSH brush_ = nullptr;
    TColor brushColor_ = clNone;
    bool subclassed_ = false;
    bool inRealign_ = false;
};

// Push button ("BUTTON").
class TButton : public TWinControl {
public:
    TButton(TWinControl* parent, const std::string& name);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Runs the click handling as a mouse click would (OnClick).
    void Click();
    // A button that closes its modal form with this result when clicked (0 = none).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // A picture button: the icon is drawn in place of the caption (not owned; nullptr: text).
    void SetIcon(HICON icon);
    // Enter clicks the default button (unless another push button has the focus); Esc
    // clicks the cancel button. Set before the window is created.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault) { default_ = isDefault; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel) { cancel_ = isCancel; }

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;
    bool DialogChar(char ch) override;

private:
    std::string caption_;
    int modalResult_ = 0;
    HICON icon_ = nullptr;
    bool default_ = false;
    bool cancel_ = false;
};

// Check box (auto check box). OnClick fires when the user toggles it, or through Click().
class TCheckBox : public TWinControl {
public:
    TCheckBox(TWinControl* parent, const std::string& name);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // Toggles the box and runs OnClick, as a mouse click would.
    void Click();

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;
    bool DialogChar(char ch) override;

private:
    std::string caption_;
    bool checked_ = false;
};

// Static text. SS_NOTIFY so OnClick works; Color is the background, Font().Color() the text.
class TLabel : public TWinControl {
public:
    TLabel(TWinControl* parent, const std::string& name);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Text alignment: 0 left, 1 centre, 2 right.
    void SetAlignment(int alignment);

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void CommandNotify(WORD code) override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::string caption_;
    int alignment_ = 0;
};

// Single-line edit.
class TEdit : public TWinControl {
public:
    TEdit(TWinControl* parent, const std::string& name);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TNotifyEvent OnChange;  // user edits only

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;
    virtual DWORD EditStyle() const;
    std::string text_;
    bool readOnly_ = false;
    bool settingText_ = false;
};

// Multi-line edit; Lines and Text are the same content (Text = each line + CR LF).
class TMemo : public TWinControl {
public:
    TMemo(TWinControl* parent, const std::string& name);
    const TStringList& Lines() const { return lines_; }
    void SetLines(const TStringList& lines);
    std::string Text() const { return lines_.Text(); }
    void SetText(const std::string& text);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    TNotifyEvent OnChange;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;

private:
    TStringList lines_;
    bool wordWrap_ = true;
    bool settingText_ = false;
};

// Edit for an unsigned 32-bit number in decimal. Typing refuses anything but digits and any
// value above MaxValue (0 = no maximum); a larger value set by code is clamped to MaxValue.
// Emptied, it holds the value it had when the user entered it, and shows it again on leaving.
class TacNumberEdit : public TWinControl {
public:
    TacNumberEdit(TWinControl* parent, const std::string& name);
    std::uint32_t Value() const { return value_; }
    void SetValue(std::uint32_t value);
    std::uint32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::uint32_t maxValue);
    // Parses text as the edit would accept it typed: digits only, within the limits.
    bool AcceptsText(const std::string& text, std::uint32_t* value = nullptr) const;
    TNotifyEvent OnChange;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::uint32_t value_ = 0;
    std::uint32_t entryValue_ = 0;  // the value when the focus came in
    std::uint32_t maxValue_ = 0;
    bool settingText_ = false;
};

// Group box ("BUTTON" BS_GROUPBOX); controls inside are its children.
class TGroupBox : public TWinControl {
public:
    TGroupBox(TWinControl* parent, const std::string& name);
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    // The button class paints only the frame and caption: the inside, and the background of
    // the controls in it, take the group's colour (or its parent's, or the button face).
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::string caption_;
};

// Group box whose caption is a check box. It starts checked; unticking it (by the user or by
// code) disables the controls inside, ticking enables them. OnClick fires on user clicks.
class TacCheckGroupBox : public TGroupBox {
public:
    TacCheckGroupBox(TWinControl* parent, const std::string& name);
    // The caption is the check box's.
    void SetCaption(const std::string& caption) override;
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void Click();

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void AddOwnTabStops(std::vector<HWND>& out) override;

private:
    void ApplyCheckToChildren();
    void SetCheckedInternal(bool checked, bool user);
    bool checked_ = true;
    HWND check_ = nullptr;  // the caption check box, a child of the group box
};

// Group box with one radio button per item, stacked top to bottom.
class TRadioGroup : public TGroupBox {
public:
    TRadioGroup(TWinControl* parent, const std::string& name);
    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& items);
    // -1: none selected; an index that names no item is kept as it is, with no button checked.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Tab stops at the selected item (the first when none); arrows move the selection.
    void AddOwnTabStops(std::vector<HWND>& out) override;
    bool ArrowKey(HWND focus, WORD key) override;

private:
    void RebuildButtons();
    void LayoutButtons();
    TStringList items_;
    int itemIndex_ = -1;
    std::vector<HWND> buttons_;
};

// Shortcut word: virtual key in the low byte plus these modifier bits.
typedef std::uint16_t TShortCut;
const TShortCut scShift = 0x2000;
const TShortCut scCtrl = 0x4000;
const TShortCut scAlt = 0x8000;
// msctls_hotkey32 value (HKM_SETHOTKEY: vk | HOTKEYF_* << 8) <-> shortcut word.
WORD ShortCutToHotKeyValue(TShortCut shortCut);
TShortCut HotKeyValueToShortCut(WORD value);
// The shortcut a hotkey editor takes for one typed, by the standard control's rules: a key
// without Ctrl or Alt (bare, or with Shift) becomes Alt+key.
TShortCut HotKeyWithCommandKey(TShortCut shortCut);
// What a hotkey editor holding `held` holds once `typed` (a key, with the modifiers held
// as it went down) is typed into it: Backspace, Delete or Space without Ctrl or Alt clear
// it (0, "None"); a key without Ctrl or Alt becomes Alt+key; a window command, a clipboard
// key, Enter, Esc or Tab, or a shortcut that cannot be a hotkey (HotKeyFault) leave it as
// it was.
TShortCut HotKeyAfterTyping(TShortCut held, TShortCut typed);
// The shortcut as the user reads it, modifiers in the editor's order: "Ctrl+Shift+Alt+W";
// "" for none.
std::string ShortCutToText(TShortCut shortCut);
// RegisterHotKey modifiers and key of a shortcut word: see HotKeyManager.h.

// Hotkey editor ("msctls_hotkey32"). Each key typed is taken by HotKeyAfterTyping, and the
// editor shows what it holds once the keys are let go: modifiers alone change nothing.
// A window command typed here does its work (Alt+F4 closes the dialog); Ctrl+Tab is left
// to the dialog.
class THotKey : public TWinControl {
public:
    THotKey(TWinControl* parent, const std::string& name);
    TShortCut HotKey() const { return hotKey_; }
    // Keeps the key and Shift, Ctrl and Alt; a word without a key is 0.
    void SetHotKey(TShortCut hotKey);
    TNotifyEvent OnChange;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    // With Ctrl or Alt held every key is part of the shortcut being typed.
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Show();
    TShortCut hotKey_ = 0;
    bool passOn_ = false;  // the last key typed was a window command, left to the system
};

// Drop-down list ("COMBOBOX" CBS_DROPDOWNLIST): no typing. OnChange on user choice only.
class TComboBox : public TWinControl {
public:
    TComboBox(TWinControl* parent, const std::string& name);
    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& items);  // ItemIndex becomes -1
    void AddItem(const std::string& text);
    void Clear();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    std::string Text() const;  // the selected item, "" when none
    // Height is the closed box's; the list drops down below it.
    void SetBounds(int left, int top, int width, int height) override;
    TNotifyEvent OnChange;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;

private:
    TStringList items_;
    int itemIndex_ = -1;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// List box with a check box per row. A click on a row's box (or Space) toggles it and fires
// OnClickCheck; a click on a row selects it and fires OnClick; a right click selects the row
// under the mouse before the popup menu opens. Ticks set by code fire nothing.
class TCheckListBox : public TWinControl {
public:
    TCheckListBox(TWinControl* parent, const std::string& name);
    int Count() const { return static_cast<int>(rows_.size()); }
    int AddItem(const std::string& text, bool checked = false);
    void Clear();
    const std::string& ItemText(int index) const;
    TStringList Items() const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // Runs the user's toggling of a row's box (as a click on it would).
    void ClickCheck(int index);
    TNotifyEvent OnClickCheck;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    void CommandNotify(WORD code) override;
    bool DrawItem(DRAWITEMSTRUCT* dis) override;
    bool MeasureItem(MEASUREITEMSTRUCT* mis) override;
    LRESULT ControlWndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Row { std::string text; TCheckBoxState state; };
    int RowAt(int x, int y, bool* onBox) const;
    int CheckWidth() const;
    std::vector<Row> rows_;
    int itemIndex_ = -1;
};

class TPageControl;

// One page of a page control; the controls on the page are its children.
class TTabSheet : public TWinControl {
public:
    TTabSheet(TPageControl* pageControl, const std::string& name);
    ~TTabSheet() override;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // A page whose tab is hidden is never shown.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    TPageControl* PageControl() const { return pageControl_; }

protected:
    friend class TPageControl;
    HWND CreateWindowHandle(HWND parentWindow) override;

private:
    TPageControl* pageControl_;
    std::string caption_;
    bool tabVisible_ = true;
};

// Tabs ("SysTabControl32") over pages.
class TPageControl : public TWinControl {
public:
    TPageControl(TWinControl* parent, const std::string& name);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    // The active page's name; setting one (matched without case) that names no page changes
    // nothing and returns false.
    std::string ActivePageName() const;
    bool SetActivePageByName(const std::string& name);
    // The next (or previous) page with a visible tab, round at the ends, as if its tab
    // were clicked (OnChange fires). A focus left on the hidden page moves to the first
    // control of the new one.
    void SelectNextPage(bool forward);
    void SetBounds(int left, int top, int width, int height) override;
    TNotifyEvent OnChange;

protected:
    friend class TTabSheet;
    HWND CreateWindowHandle(HWND parentWindow) override;
    void PushValues() override;
    LRESULT NotifyNotify(NMHDR* hdr) override;
    void HandleCreated() override;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void RebuildTabs();
    void LayoutPages();
    void ShowActivePage();
    // The page area in the page control's client coordinates.
    RECT PageRect() const;

private:
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
};
