// Helpers of the update tests: a temporary folder, files, the loopback HTTP server
// and a watcher that finds and works the update dialog.
#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace updtest {

using ::LoopbackHttpServer;

// The shared temporary folder.
using TempDir = ::TempFolder;

bool ReadFileBytes(const std::string& path, std::string* bytes);
// Polls for the file (deadline in milliseconds); true when it appeared.
bool WaitForFile(const std::string& path, unsigned deadlineMs);
// The folder of the running test program, without trailing backslash.
std::string TestExeFolder();

// What the watcher saw of the update dialog.
struct DialogSeen {
  bool shown = false;
  std::string title;
  std::string message;
  std::string body;
  std::string label;
  bool webButton = false;
  bool updaterButton = false;
  bool doneButton = false;
  bool bodyVisible = false;
  LONG style = 0;      // of the dialog window
  LONG bodyStyle = 0;  // of the body edit control
};

// Runs `action`; when a dialog of this thread appears during it, records it and
// hands it to `work` (default: press "Done").
DialogSeen RunWatchingDialog(const std::function<void()>& action,
                             const std::function<void(HWND)>& work = nullptr);

// Records what the update code would open and show instead of doing it.
struct ShellRecorder {
  ShellRecorder();
  ~ShellRecorder();
  struct Call {
    std::string verb, file, parameters, directory;
    int show;
  };
  struct Box {
    std::string text, caption;
    UINT type;
  };
  static std::vector<Call> calls;
  static std::vector<Box> boxes;
  static INT_PTR shellResult;
};

}  // namespace updtest
