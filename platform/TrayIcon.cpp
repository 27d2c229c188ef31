#include "platform/TrayIcon.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <cstring>

#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/Seams.h"
#include "platform/SystemDlls.h"

namespace {

const char kTrayWindowClass[] = "OrvaneTrayIconWindow";
const UINT kIconId = 1;

bool RegisterTrayClass(HINSTANCE instance) {
  WNDCLASSEXA wc;
  if (GetClassInfoExA(instance, kTrayWindowClass, &wc)) return true;
  std::memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;  // replaced per window in Create
  wc.hInstance = instance;
  wc.lpszClassName = kTrayWindowClass;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

TacTrayIcon::TacTrayIcon() {
  PlaySystemSound = [](const char* alias) {
    // No default beep when the user's scheme has no sound for the event.
    SystemPlaySound(alias, nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  };
}

TacTrayIcon::~TacTrayIcon() { Destroy(); }

bool TacTrayIcon::Create(HWND form, HWND appWindow, HICON icon, const std::string& hint) {
  if (hwnd_) return true;
  form_ = form;
  appWindow_ = appWindow;
  icon_ = icon;
  hint_ = hint;
  minimized_ = true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterTrayClass(instance)) return false;
  // A hidden top-level window (not message-only): only top-level windows get
  // the "TaskbarCreated" broadcast when Explorer restarts.
  hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, kTrayWindowClass, "", WS_POPUP, 0, 0, 0, 0,
                          nullptr, nullptr, instance, nullptr);
  if (!hwnd_) return false;
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TacTrayIcon::WndProc));
  taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
  // Let the broadcast through when the program runs elevated.
  if (taskbarCreated_) ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
  AddIcon();
  return true;
}

void TacTrayIcon::Destroy() {
  if (!hwnd_) return;
  if (added_) {
    NOTIFYICONDATAA data;
    FillData(data, 0);
    Shell_NotifyIconA(NIM_DELETE, &data);
    added_ = false;
  }
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void TacTrayIcon::FillData(NOTIFYICONDATAA& data, UINT flags) const {
  std::memset(&data, 0, sizeof(data));
  data.cbSize = sizeof(data);
  data.hWnd = hwnd_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = CallbackMessage;
  data.hIcon = icon_;
  // szTip holds 127 characters and the terminator; a longer hint is cut.
  std::strncpy(data.szTip, hint_.c_str(), sizeof(data.szTip) - 1);
}

void TacTrayIcon::AddIcon() {
  if (!hwnd_) return;
  NOTIFYICONDATAA data;
  FillData(data, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
  added_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
  if (!added_) {
    // The shell may still hold our icon from before a restart of this window's owner.
    added_ = Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
  }
  if (added_) {
    data.uVersion = NOTIFYICON_VERSION_4;
    version4_ = Shell_NotifyIconA(NIM_SETVERSION, &data) != FALSE;
  }
}

void TacTrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  if (!added_) return;
  NOTIFYICONDATAA data;
  FillData(data, NIF_ICON);
  Shell_NotifyIconA(NIM_MODIFY, &data);
}

void TacTrayIcon::SetHint(const std::string& hint) {
  hint_ = hint;
  if (!added_) return;
  NOTIFYICONDATAA data;
  FillData(data, NIF_TIP | NIF_SHOWTIP);
  Shell_NotifyIconA(NIM_MODIFY, &data);
}

void TacTrayIcon::Sound(const char* alias) {
  if (PlaySystemSound) PlaySystemSound(alias);
}

void TacTrayIcon::MinimizeToTray() {
  if (minimized_) return;
  if (form_) ShowWindow(form_, SW_HIDE);
  if (appWindow_) ShowWindow(appWindow_, SW_HIDE);
  if (!added_) AddIcon();
  Sound("Minimize");
  minimized_ = true;
}

void TacTrayIcon::RestoreFromTray(bool activate) {
  if (form_) {
    if (activate) {
      ShowWindow(form_, SW_SHOWNORMAL);
      Seams().SetForeground(form_);
    } else {
      ShowWindow(form_, IsIconic(form_) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
    }
  }
  Sound("RestoreUp");
  minimized_ = false;
  if (OnRestore) OnRestore();
}

void TacTrayIcon::ShowPopupMenu(POINT at) {
  // Popup brings the icon's window to the front first and posts WM_NULL after
  // tracking, so the menu closes when the user clicks elsewhere.
  if (menu_ && hwnd_) menu_->Popup(at.x, at.y, hwnd_);
}

LRESULT CALLBACK TacTrayIcon::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TacTrayIcon*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // No exception crosses a window procedure: one from a menu command or a click
  // handler goes to the application's exception display, as the forms' do.
  LRESULT result = 0;
  Application.Guard([&] { result = self->HandleMessage(msg, wParam, lParam); });
  return result;
}

LRESULT TacTrayIcon::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == CallbackMessage) {
    // Once the program is ending a click does nothing. While it waits on something of its
    // own, answering only sent messages (the shell sends these), the click is carried out
    // after the wait: queued, it is dispatched by the next loop that takes posted messages.
    if (Application.Terminated()) return 0;
    if (Application.HoldingCommands() && InSendMessage()) {
      PostMessageA(hwnd_, msg, wParam, lParam);
      return 0;
    }
    switch (LOWORD(lParam)) {
      case WM_LBUTTONDBLCLK:
        if (OnDblClick) OnDblClick();
        break;
      case WM_CONTEXTMENU:  // version 4: the point comes in wParam
        if (version4_) {
          POINT at = {static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
          ShowPopupMenu(at);
        }
        break;
      case WM_RBUTTONUP:  // older shells send only the mouse messages
        if (!version4_) {
          POINT at;
          GetCursorPos(&at);
          ShowPopupMenu(at);
        }
        break;
      default:
        break;
    }
    return 0;
  }
  // Closed from outside (a task killer closes every top-level window): the form
  // judges the close, and the icon's window stays with the icon.
  if (msg == WM_CLOSE) return Application.ForwardClose(wParam, lParam);
  if (taskbarCreated_ && msg == taskbarCreated_) {
    added_ = false;
    AddIcon();
    return 0;
  }
  // The menu's pictures are measured and drawn by the window that owns the menu: this one.
  LRESULT menuResult = 0;
  if (TPopupMenu::MenuMessage(msg, wParam, lParam, menuResult)) return menuResult;
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}
