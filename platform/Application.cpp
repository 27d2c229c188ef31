#include "platform/Application.h"

#include <commctrl.h>
#include <algorithm>
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/UserActions.h"
#include "platform/Timer.h"
#include "kvutils/Kvutils_win_mini.h"

TApplication Application;

namespace {
const char kAppClass[] = "OrvaneApplicationWindow";
}

TApplication::TApplication() = default;

TApplication::~TApplication() {
    if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

HINSTANCE TApplication::Instance() const { return GetModuleHandleA(nullptr); }

std::string TApplication::ExeName() const { return KV_GetExeFileName(); }

void TApplication::Initialize() {
    if (handle_) return;
    // The common controls are registered with the first control's window (Controls.cpp).
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = AppWindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = kAppClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassExA(&wc);  // a second registration fails harmlessly
    // Hidden tool window: it owns the forms, so they get no taskbar button of their own.
    handle_ = CreateWindowExA(WS_EX_TOOLWINDOW, kAppClass, title_.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                              nullptr, nullptr, Instance(), nullptr);
}

HWND TApplication::Handle() {
    Initialize();
    return handle_;
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    if (handle_) SetWindowTextA(handle_, title_.c_str());
}

void TApplication::Minimize() {
    if (minimized_) return;
    minimized_ = true;
    if (OnMinimize) OnMinimize();
}

void TApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    if (OnRestore) OnRestore();
}

void TApplication::DispatchOne(MSG& msg) {
    // Dialog keys first, as the system's dialog manager does: a key used there is never
    // translated into a character.
    // A key's handler runs here, outside any window procedure: guard it like one (a key
    // whose handler threw counts as used).
    bool used = true;
    Guard([&] { used = TWinControl::DialogMessage(msg); });
    if (used) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    TWinControl::DialogMessageDispatched();
}

bool TApplication::HandleMessage() {
    MSG msg;
    BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) {
        terminated_ = true;
        if (r == 0) quitCode_ = static_cast<int>(msg.wParam);
        return false;
    }
    DispatchOne(msg);
    return true;
}

void TApplication::HandBackQuit() {
    if (terminated_) PostQuitMessage(quitCode_);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            quitCode_ = static_cast<int>(msg.wParam);
            HandBackQuit();  // leave it for the outer loop as well
            return;
        }
        DispatchOne(msg);
    }
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& condition, unsigned timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        ProcessMessages();
        if (condition()) return true;
        if (terminated_) return false;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (std::min)(static_cast<DWORD>(20), static_cast<DWORD>(timeoutMs - elapsed)),
                                  QS_ALLINPUT);
    }
}

void TApplication::Run() {
    Initialize();
    if (mainForm_ && showMainForm_) mainForm_->Show();
    while (!terminated_) {
        if (!HandleMessage()) break;
    }
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    quitCode_ = 0;
    PostQuitMessage(0);
    // An open menu waits for the user: it closes, so nothing stands before the end.
    EndMenu();
}

bool TApplication::Ending() {
    if (terminated_) return true;
    return EndingQuery && EndingQuery();
}

void TApplication::ShowException(const std::string& message) {
    if (showingException_) return;  // no second box from a message pumped under the first
    showingException_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{showingException_};
    std::string text = message;
    // As the class library does: a message not ending in punctuation gets a full stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += ".";
    HWND owner = (mainForm_ && mainForm_->Handle() && IsWindowVisible(mainForm_->Handle()))
                     ? mainForm_->Handle()
                     : nullptr;
    ShowUserBox(owner, text, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(const std::exception* e) {
    try {
        ShowException(e ? e->what() : "");
    } catch (...) {
        // The display itself failed; nothing more can be shown.
    }
}

LRESULT TApplication::ForwardClose(WPARAM wParam, LPARAM lParam) {
    HWND main = mainForm_ ? mainForm_->Handle() : nullptr;
    if (main && IsWindow(main)) return SendMessageA(main, WM_CLOSE, wParam, lParam);
    return 0;
}

LRESULT CALLBACK TApplication::AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT menuResult = 0;
    if (TPopupMenu::MenuMessage(msg, wParam, lParam, menuResult)) return menuResult;
    if (msg == WM_TIMER) {
        bool handled = false;
        Application.Guard([&] { handled = TTimer::DispatchTimer(hwnd, wParam); });
        if (handled) return 0;
    }
    // Another program's close (a task killer closes every top-level window of the
    // process) is the main form's to judge: left to the system, it would destroy this
    // window and every form it owns, and the program would run on with none.
    if (msg == WM_CLOSE) return Application.ForwardClose(wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
