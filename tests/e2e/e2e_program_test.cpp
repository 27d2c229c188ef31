// Starts the built Orvane.exe as a user would, from a program folder of its own
// in portable mode, and checks it from the outside: hidden start with no taskbar
// button, the pop-up hotkey, the paste hotkey into Wine's notepad, the exit
// request, and a second start that finds the saved settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Hotkeys of this test's settings: Ctrl+Alt+Shift+F5 pops up, +F6 pastes.
const WORD kPopupShortcut = 0xE000 | VK_F5;
const WORD kPasteShortcut = 0xE000 | VK_F6;
const std::vector<std::string> kQuotes = {"Slow water wears the stone.",
                                          "A lamp gives light to others first.",
                                          "The long road starts under your feet.",
                                          "My own note: water the plants."};

// A build path (a Linux path under Wine) as a Windows path.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return done();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(50);
  }
  return true;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + "\\");
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

// The keys of a shortcut word pressed and released through SendInput.
void PressShortcut(WORD shortcut) {
  std::vector<WORD> keys;
  if (shortcut & 0x2000) keys.push_back(VK_SHIFT);
  if (shortcut & 0x4000) keys.push_back(VK_CONTROL);
  if (shortcut & 0x8000) keys.push_back(VK_MENU);
  keys.push_back(shortcut & 0xFF);
  std::vector<INPUT> inputs;
  for (size_t i = 0; i < keys.size() * 2; ++i) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    bool up = i >= keys.size();
    in.ki.wVk = up ? keys[keys.size() * 2 - 1 - i] : keys[i];
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// True while some program holds the hotkey.
bool HotKeyTaken(WORD shortcut) {
  UINT mods = ((shortcut & 0x2000) ? MOD_SHIFT : 0) | ((shortcut & 0x4000) ? MOD_CONTROL : 0) |
              ((shortcut & 0x8000) ? MOD_ALT : 0);
  if (!RegisterHotKey(nullptr, 0x7001, mods, shortcut & 0xFF)) return true;
  UnregisterHotKey(nullptr, 0x7001);
  return false;
}

struct FoundWindows {
  DWORD pid;
  std::string className;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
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

std::vector<HWND> TopWindowsOf(DWORD pid, const std::string& className = std::string()) {
  FoundWindows found{pid, className, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

HWND ChildOfClass(HWND parent, const char* className) {
  FoundWindows found{0, className, {}};
  GetWindowThreadProcessId(parent, &found.pid);
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.windows.empty() ? nullptr : found.windows[0];
}

std::string WindowText(HWND hwnd) {
  LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(strlen(text.c_str()));
  return text;
}

bool HoldsAQuote(const std::string& text) {
  for (const std::string& q : kQuotes) {
    if (text.find(q) != std::string::npos) return true;
  }
  return false;
}

// A process started by this test, killed at the end if it still runs.
class Process {
public:
  bool Start(const std::string& commandLine, const std::string& folder) {
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    std::string cmd = commandLine;
    return CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &info_) != FALSE;
  }
  ~Process() { Kill(); }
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
    if (WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0) {
      GetExitCodeProcess(info_.hProcess, &code);
    }
    return code;
  }
  DWORD Pid() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }

private:
  PROCESS_INFORMATION info_ = {};
};

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "orvane_e2e_" + std::to_string(GetCurrentProcessId()) + "\\";
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "Books").c_str(), nullptr);
    CreateDirectoryA((folder + "Sounds").c_str(), nullptr);
    exe = folder + "Orvane.exe";
    ASSERT_TRUE(CopyFileA(WindowsPath(ORVANE_EXE).c_str(), exe.c_str(), FALSE));
    CopyFileA(WindowsPath(ORVANE_SOUNDS_DIR "/notifyquiet.wav").c_str(),
              (folder + "Sounds\\notifyquiet.wav").c_str(), FALSE);
    WriteFile(folder + "ConfigDir.ini", "PORTABLE=true\r\n");
    WriteFile(folder + "Books\\Stones.txt", "Orvane|Stones|Sayings|Stones|\r\n" + kQuotes[0] + "\r\n" +
                                                kQuotes[1] + "\r\n");
    WriteFile(folder + "Books\\Roads.txt", kQuotes[2] + "\r\n");
    // In portable mode the user's Books folder is this one; a user quote file that
    // exists is never rewritten.
    WriteFile(folder + "Books\\UserQuotes.txt", kQuotes[3] + "\r\n");
    // The user's settings: books switched on, no network, no Run value, our hotkeys.
    WriteFile(folder + "Orvane.ini",
              "[OptionsForm.rsPropSaver1]\r\n"
              "CheckBoxCheckUpdates.Checked=\"False\"\r\n"
              "CheckBoxFirstUse.Checked=\"False\"\r\n"
              "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
              "HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"
              "HotKeyTriggerRandQuote.HotKey=" + std::to_string(kPasteShortcut) + "\r\n\r\n");
  }
  void TearDown() override {
    orvane.Kill();
    notepad.Kill();
    RemoveTree(folder);
  }

  // Starts the program and waits until it has applied its settings (its hotkey is
  // held). Probing the hotkey only once the program waits for input keeps the probe
  // from ever holding the combination while the program registers it.
  HWND StartOrvane() {
    if (!orvane.Start("\"" + exe + "\"", folder)) return nullptr;
    if (WaitForInputIdle(orvane.Handle(), 60000) != 0) return nullptr;
    if (!WaitFor([&] { return HotKeyTaken(kPopupShortcut); }, 10000)) return nullptr;
    std::vector<HWND> forms = TopWindowsOf(orvane.Pid(), "OrvaneForm");
    return forms.empty() ? nullptr : forms[0];
  }

  std::string folder, exe;
  Process orvane, notepad;
};

}  // namespace

TEST_F(ProgramTest, RunsFromTheTrayPastesSavesAndRestarts) {
  HWND form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start";

  // Hidden, and nothing that could show a taskbar button.
  for (HWND w : TopWindowsOf(orvane.Pid())) {
    char name[128] = {0};
    GetClassNameA(w, name, sizeof(name));
    EXPECT_FALSE(IsWindowVisible(w)) << name;
    LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW) << name;
  }
  EXPECT_TRUE(GetWindow(form, GW_OWNER)) << "an owned window gets no taskbar button";

  // The pop-up hotkey shows a quote from the books; pressed again it hides it.
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  HWND quote = ChildOfClass(form, "RichEdit20A");
  ASSERT_TRUE(quote);
  EXPECT_TRUE(HoldsAQuote(WindowText(quote))) << WindowText(quote);
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(form); }, 15000));

  // The paste hotkey types a quote into the program in front.
  ASSERT_TRUE(notepad.Start("notepad.exe", ""));
  HWND editor = nullptr, edit = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        std::vector<HWND> w = TopWindowsOf(notepad.Pid(), "Notepad");
        editor = w.empty() ? nullptr : w[0];
        edit = editor ? ChildOfClass(editor, "Edit") : nullptr;
        return edit != nullptr && IsWindowVisible(editor);
      },
      30000));
  bool pasted = false;
  for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
    // Another window may take the front meanwhile: bring notepad back and try again.
    SetForegroundWindow(editor);
    WaitFor([&] { return GetForegroundWindow() == editor; }, 3000);
    PressShortcut(kPasteShortcut);
    pasted = WaitFor([&] { return HoldsAQuote(WindowText(edit)); }, 10000);
  }
  EXPECT_TRUE(pasted) << "notepad holds: " << WindowText(edit);
  EXPECT_FALSE(IsWindowVisible(form)) << "pasting does not show the quote window";
  notepad.Kill();

  // The exit request saves the settings and ends the program normally.
  ASSERT_TRUE(PostMessageA(form, WM_USER, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
  EXPECT_EQ(ReadFile(folder + "Books\\UserQuotes.txt"), kQuotes[3] + "\r\n");
  std::string ini = ReadFile(folder + "Orvane.ini");
  EXPECT_NE(ini.find("[MainForm.rsPropSaver1]\r\nFormPlacement="), std::string::npos) << ini;
  EXPECT_NE(ini.find("HotKeyTrigger.HotKey=" + std::to_string(kPopupShortcut) + "\r\n"),
            std::string::npos) << ini;
  EXPECT_FALSE(HotKeyTaken(kPopupShortcut));
  orvane.Kill();

  // A second start reads what the first one saved: our hotkey, books switched on.
  form = StartOrvane();
  ASSERT_TRUE(form) << "Orvane did not start again";
  PressShortcut(kPopupShortcut);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(form) != FALSE; }, 15000));
  EXPECT_TRUE(HoldsAQuote(WindowText(ChildOfClass(form, "RichEdit20A"))));
  ASSERT_TRUE(PostMessageA(form, WM_CLOSE, 98, 99));
  EXPECT_EQ(orvane.WaitExit(30000), 0u);
}
