/*
 * Implements the update tests' helpers: reading a whole file, polling for a file to appear,
 * finding the test program's folder, a dialog watcher, and a recorder of shell and message-box
 * calls. The watcher is a thread timer that RunWatchingDialog sets while its action runs. The
 * action usually shows a modal dialog, so the timer fires inside that dialog's message loop. It
 * finds the visible dialog of the current thread, copies its texts and control states into the
 * caller's DialogSeen, and hands the dialog to the work or presses Done. The recorder replaces the
 * update code's shell and message-box hooks with functions that append to static lists, and on
 * destruction passes nullptr for both.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstring>

#include "kvutils/Kvutils_mini.h"
#include "tests/support/WinTestTools.h"
#include "update/Kvutils_vmu.h"

namespace updtest {

// ---- Files -------------------------------------------------------------------

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  FILE* in = KV_OpenForReading(path);  // a download's copy opens only so
  if (in == nullptr) return false;
  // The output is cleared only after a successful open, so a failed call leaves *bytes as it was.
  bytes->clear();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes->append(buffer, n);
  std::fclose(in);
  return true;
}

// Checks before testing the deadline, so a file already there is found even with a deadline of 0.
// The DWORD subtraction of tick counts stays correct across the counter's wrap.
bool WaitForFile(const std::string& path, unsigned deadlineMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (GetTickCount() - start > deadlineMs) return false;
    Sleep(20);
  }
}

std::string TestExeFolder() {
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, MAX_PATH - 1);
  std::string folder = module;
  folder.resize(folder.find_last_of('\\'));
  return folder;
}

// ---- Dialog watcher ----------------------------------------------------------

namespace {

// These are shared between RunWatchingDialog and the timer callback. Both pointers are set only
// while the action runs, and they point at that call's locals.
DialogSeen* g_seen = nullptr;
const std::function<void(HWND)>* g_work = nullptr;
// Set while the work runs, so a timer tick dispatched by the work's own message handling returns
// at once instead of re-entering.
bool g_busy = false;

// #32770 is the window class of standard dialogs. The callback stores the first visible one
// through the LPARAM and returns FALSE to stop the enumeration.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[32] = {0};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Text beyond 8191 characters is cut off. When the call reads nothing, the zeroed buffer gives an
// empty string.
std::string ItemText(HWND dialog, int id) {
  char text[8192] = {0};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Reads the control's own WS_VISIBLE bit rather than IsWindowVisible, so the answer does not
// depend on whether the parent dialog is shown yet.
bool ItemVisible(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Acts once per RunWatchingDialog call: once a dialog is recorded, shown stays true and later
// ticks return at once.
void CALLBACK WatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_busy || g_seen == nullptr || g_seen->shown) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  g_busy = true;
  DialogSeen& seen = *g_seen;
  seen.shown = true;
  char title[512] = {0};
  GetWindowTextA(dialog, title, sizeof title);
  seen.title = title;
  seen.message = ItemText(dialog, 1017);
  seen.body = ItemText(dialog, 1016);
  seen.label = ItemText(dialog, 1018);
  seen.webButton = ItemVisible(dialog, 1014);
  seen.updaterButton = ItemVisible(dialog, 1013);
  seen.doneButton = ItemVisible(dialog, 1015);
  seen.bodyVisible = ItemVisible(dialog, 1016);
  seen.style = GetWindowLongA(dialog, GWL_STYLE);
  seen.bodyStyle = GetWindowLongA(GetDlgItem(dialog, 1016), GWL_STYLE);
  // An empty std::function counts as no work, so the default nullptr argument ends the dialog with
  // Done.
  if (g_work != nullptr && *g_work) {
    (*g_work)(dialog);
  } else {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1015)));
  }
  g_busy = false;
}

}  // namespace

// Uses a windowless thread timer every 30 ms. Its WM_TIMER is dispatched by whatever message loop
// runs on this thread, including a modal dialog's. The action must pump this thread's messages for
// the watcher to see anything.
DialogSeen RunWatchingDialog(const std::function<void()>& action,
                             const std::function<void(HWND)>& work) {
  DialogSeen seen;
  g_seen = &seen;
  g_work = &work;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, WatchTimer);
  action();
  // The timer is killed before the pointers are cleared, so no tick can follow with them set.
  KillTimer(nullptr, timer);
  g_seen = nullptr;
  g_work = nullptr;
  return seen;
}

// ---- Shell and message box recorder --------------------------------------------

std::vector<ShellRecorder::Call> ShellRecorder::calls;
std::vector<ShellRecorder::Box> ShellRecorder::boxes;
// ShellExecute reports success with values above 32, so 42 makes each recorded open look
// successful.
INT_PTR ShellRecorder::shellResult = 42;

namespace {

// Null strings are recorded as empty, so tests compare the fields with "".
HINSTANCE RecordShell(HWND, const char* verb, const char* file, const char* parameters,
                      const char* directory, int show) {
  ShellRecorder::calls.push_back({verb ? verb : "", file ? file : "",
                                  parameters ? parameters : "", directory ? directory : "",
                                  show});
  return reinterpret_cast<HINSTANCE>(ShellRecorder::shellResult);
}

// Answers IDOK, as if the user had pressed OK.
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  ShellRecorder::boxes.push_back({text ? text : "", caption ? caption : "", type});
  return IDOK;
}

}  // namespace

// The lists are static, so two recorders alive at once share them, and the first one destroyed
// clears the hooks for both.
ShellRecorder::ShellRecorder() {
  calls.clear();
  boxes.clear();
  shellResult = 42;
  KV_SetUpdateShellExecute(RecordShell);
  KV_SetUpdateMessageBox(RecordBox);
}

ShellRecorder::~ShellRecorder() {
  KV_SetUpdateShellExecute(nullptr);
  KV_SetUpdateMessageBox(nullptr);
}

}  // namespace updtest
