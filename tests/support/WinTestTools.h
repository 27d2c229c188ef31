// Helpers shared by the tests and the run-time benchmark: files, temporary folders, message
// pumping with a deadline, finding another process's windows, typing a shortcut, and
// a started process that is always cleaned up. Header only; needs user32.
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"

// A build path (a Linux path under Wine) as a Windows path.
inline std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  return !out.fail();
}

inline void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Dispatches messages until `done` is true or `timeoutMs` passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return done();
    PumpPending();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

namespace wintesttools_detail {
struct FoundWindows {
  DWORD pid;
  std::string className;  // empty: any class
  std::vector<HWND> windows;
};

inline BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
  auto* found = reinterpret_cast<FoundWindows*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char name[128] = {0};
  GetClassNameA(hwnd, name, sizeof(name));
  if (pid == found->pid && (found->className.empty() || found->className == name)) {
    found->windows.push_back(hwnd);
  }
  return TRUE;
}
}  // namespace wintesttools_detail

// The top-level windows of a process, of one class or of any.
inline std::vector<HWND> TopWindowsOf(DWORD pid, const std::string& className = std::string()) {
  wintesttools_detail::FoundWindows found{pid, className, {}};
  EnumWindows(wintesttools_detail::CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

// The first top-level window of the process with this class, or nullptr.
inline HWND WindowOf(DWORD pid, const std::string& className) {
  std::vector<HWND> windows = TopWindowsOf(pid, className);
  return windows.empty() ? nullptr : windows[0];
}

// A window's text, read with WM_GETTEXT (a window of another process's too).
inline std::string WindowText(HWND hwnd) {
  LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(strlen(text.c_str()));
  return text;
}

// A visible top-level window of the process with this class and caption (empty: any
// caption), or nullptr.
inline HWND VisibleWindowOf(DWORD pid, const std::string& className, const std::string& caption = std::string()) {
  for (HWND w : TopWindowsOf(pid, className)) {
    if (IsWindowVisible(w) && (caption.empty() || WindowText(w) == caption)) return w;
  }
  return nullptr;
}

inline HWND ChildOfClass(HWND parent, const char* className) {
  wintesttools_detail::FoundWindows found{0, className, {}};
  GetWindowThreadProcessId(parent, &found.pid);
  EnumChildWindows(parent, wintesttools_detail::CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.windows.empty() ? nullptr : found.windows[0];
}

// The keys of a shortcut word (0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, low byte the key)
// pressed and released through SendInput.
inline void PressShortcut(WORD shortcut) {
  std::vector<WORD> keys;
  if (shortcut & 0x2000) keys.push_back(VK_SHIFT);
  if (shortcut & 0x4000) keys.push_back(VK_CONTROL);
  if (shortcut & 0x8000) keys.push_back(VK_MENU);
  keys.push_back(shortcut & 0xFF);
  std::vector<INPUT> inputs;
  for (size_t i = 0; i < keys.size() * 2; ++i) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    const bool up = i >= keys.size();
    in.ki.wVk = up ? keys[keys.size() * 2 - 1 - i] : keys[i];
    // With its scan code, as a keyboard sends it: some controls read the key from it.
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(in.ki.wVk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // The navigation block and the keypad's divide are extended keys, not the keypad's.
    switch (in.ki.wVk) {
      case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP:
      case VK_RIGHT: case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE:
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
      default:
        break;
    }
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A process started by a test, killed at the end if it still runs.
class TestProcess {
public:
  TestProcess() = default;
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;
  ~TestProcess() { Kill(); }

  // `folder` empty: the current folder. Wine now and then refuses a new process
  // for a moment after others ended, so a failed start is tried again for up to
  // 10 s; LastError() tells why it never started.
  bool Start(const std::string& commandLine, const std::string& folder) {
    return StartWith([&] {
      STARTUPINFOA si = {};
      si.cb = sizeof(si);
      std::string cmd = commandLine;
      return CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &si, &info_);
    });
  }
  // The same with a wide command line and folder (names outside the code page).
  bool StartWide(const std::wstring& commandLine, const std::wstring& folder) {
    return StartWith([&] {
      STARTUPINFOW si = {};
      si.cb = sizeof(si);
      std::wstring cmd = commandLine;
      return CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &si, &info_);
    });
  }
  DWORD LastError() const { return error_; }
  void Kill() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 1);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    info_ = PROCESS_INFORMATION();
  }
  // Exit code after waiting for the end; STILL_ACTIVE when it did not end in time.
  DWORD WaitExit(DWORD timeoutMs) {
    DWORD code = STILL_ACTIVE;
    if (info_.hProcess && WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0) {
      GetExitCodeProcess(info_.hProcess, &code);
    }
    return code;
  }
  DWORD Pid() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }

private:
  bool StartWith(const std::function<BOOL()>& create) {
    Kill();
    const DWORD begun = GetTickCount();
    for (;;) {
      if (create()) {
        error_ = 0;
        return true;
      }
      error_ = GetLastError();
      info_ = PROCESS_INFORMATION();
      if (GetTickCount() - begun > 10000) return false;
      Sleep(50);
    }
  }

  PROCESS_INFORMATION info_ = {};
  DWORD error_ = 0;
};
