#pragma once
// The application object: a hidden owner window (WS_EX_TOOLWINDOW, so no taskbar button)
// that owns every form, the program's title, the minimized state with its events, the
// message loop and the exception display.
#include <windows.h>
#include <exception>
#include <functional>
#include <string>

class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the hidden window (done on first need too). Common controls are initialised.
    void Initialize();
    HWND Handle();
    HINSTANCE Instance() const;
    std::string ExeName() const;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // The form whose closing ends the program (the first form the program names).
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    // When false (default) the main form is owned by the hidden window and gets no taskbar
    // button; set before the main form's window is created.
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
    void SetMainFormOnTaskBar(bool onTaskBar) { mainFormOnTaskBar_ = onTaskBar; }
    // Run() shows the main form first when true (default).
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool show) { showMainForm_ = show; }

    // The minimized state: Minimize() sets it and fires OnMinimize (once while minimized);
    // Restore() clears it and fires OnRestore, as does showing any form (by any means).
    // The hidden window itself is never shown.
    bool Minimized() const { return minimized_; }
    void Minimize();
    void Restore();
    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

    // Message loop until Terminate() or WM_QUIT. Exceptions escaping a handler are shown by
    // HandleException and the loop goes on.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Whether the program is ending, so that nothing acts for the user any more: it is
    // once Terminate() ran (an exit request answered, the session's end), and, as the
    // program itself tells through EndingQuery, while an exit request of its own waits
    // in the queue (which the query may carry out first).
    bool Ending();
    std::function<bool()> EndingQuery;

    // While set, the program waits on something of its own (a download) and answers only
    // the messages other threads send: a command the user gives meanwhile by such a
    // message (a click on the tray icon, which the shell sends) is not carried out inside
    // that wait but queued behind it, and carried out once the wait is over.
    void SetHoldingCommands(bool hold) { holdingCommands_ = hold; }
    bool HoldingCommands() const { return holdingCommands_; }
    // Waits for and dispatches one message; false once WM_QUIT arrived.
    bool HandleMessage();
    // A message loop nested in another one (a modal form, or the system's own loop of a
    // menu or box) may have taken the quit message: once the program is ending, this
    // posts it again so the loop outside ends too. Posting it twice is harmless.
    void HandBackQuit();
    // Dispatches every waiting message without blocking.
    void ProcessMessages();
    // Dispatches messages until condition() is true or the timeout passed; returns condition().
    bool ProcessMessagesUntil(const std::function<bool()>& condition, unsigned timeoutMs);

    // The exception display: a message box with the message (through the message-box seam).
    void ShowException(const std::string& message);
    void HandleException(const std::exception* e);
    // Calls f; an exception is shown by HandleException (used by every window procedure).
    template <class F> void Guard(F&& f) noexcept {
        try { f(); }
        catch (const std::exception& e) { HandleException(&e); }
        catch (...) { HandleException(nullptr); }
    }

    // Processes one message as the loop would (translate + dispatch); used by modal loops.
    void DispatchOne(MSG& msg);

    // A WM_CLOSE that reached one of the program's hidden windows goes to the main
    // form, as if it had been sent there; those windows themselves stay.
    LRESULT ForwardClose(WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK AppWindowProc(HWND, UINT, WPARAM, LPARAM);
    HWND handle_ = nullptr;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool mainFormOnTaskBar_ = false;
    bool showMainForm_ = true;
    bool minimized_ = false;
    bool terminated_ = false;
    bool holdingCommands_ = false;
    int quitCode_ = 0;
    bool showingException_ = false;
};

extern TApplication Application;
