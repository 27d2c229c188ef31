// Full-screen detection and registry reads.
#include <gtest/gtest.h>

#include <string>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

// A plain top-level pop-up window, destroyed with the object.
class TestWindow {
 public:
  // WS_EX_TOOLWINDOW keeps the window off the taskbar, and WS_POPUP gives it no caption.
  explicit TestWindow(const char* title) {
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", title, WS_POPUP, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TestWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HWND handle() const { return window_; }
  // Moves and resizes without touching the Z order or activating, then reads the rectangle back.
  // It returns false unless the exact position and size took effect, so tests can assert the
  // placement.
  bool Place(int x, int y, int width, int height) {
    if (!SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) {
      return false;
    }
    RECT r;
    GetWindowRect(window_, &r);
    return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
  }

 private:
  HWND window_ = nullptr;
};

// These are the values the fake queries return; tests set them to choose which windows count as
// foreground, desktop and shell.
HWND g_foreground = nullptr;
HWND g_desktop = nullptr;
HWND g_shell = nullptr;
HWND FakeForeground() { return g_foreground; }
HWND FakeDesktop() { return g_desktop; }
HWND FakeShell() { return g_shell; }
// Passed to KV_SetWindowQueries in place of the real system lookups. TearDown restores the real
// ones by passing nullptr.
const KV_WindowQueries kFakeQueries = {FakeForeground, FakeDesktop, FakeShell};

class FullScreen : public ::testing::Test {
 protected:
  // Reads the rectangle of the monitor the test window is on, and every placement below is
  // measured from it. The size checks stop a test when no usable rectangle was filled.
  void SetUp() override {
    ASSERT_NE(window.handle(), nullptr);
    KV_GetMonitorRect(window.handle(), monitor);
    width = monitor.right - monitor.left;
    height = monitor.bottom - monitor.top;
    ASSERT_GT(width, 10);
    ASSERT_GT(height, 10);
  }
  // Restores the real queries even when a test fails midway, so fakes never carry into the next
  // test.
  void TearDown() override { KV_SetWindowQueries(nullptr); }

  TestWindow window{"Quote test"};
  RECT monitor = {};
  int width = 0, height = 0;
};

TEST_F(FullScreen, MonitorRectIsTheWholeMonitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(window.handle(), MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_TRUE(EqualRect(&monitor, &info.rcMonitor));
}

// Fills the monitor with the window shrunk by 0, 1 or 2 pixels. A one-pixel shortfall in width or
// height still counts as full screen, but two pixels do not. A window shifted by -50, 30 or one 40
// pixels larger each way still counts.
TEST_F(FullScreen, SizeRulesWithOnePixelSlack) {
  struct Case {
    int dx, dy, shrinkWidth, shrinkHeight;
    bool full;
  } cases[] = {
      {0, 0, 0, 0, true},   {0, 0, 1, 0, true},   {0, 0, 0, 1, true},   {0, 0, 1, 1, true},
      {0, 0, 2, 0, false},  {0, 0, 0, 2, false},  {-50, 30, 0, 0, true},  // placed partly off screen
      {0, 0, -40, -40, true},                                            // larger than the monitor
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(window.Place(monitor.left + c.dx, monitor.top + c.dy, width - c.shrinkWidth,
                             height - c.shrinkHeight));
    EXPECT_EQ(KV_IsFullScreenAppActive(window.handle()), c.full)
        << c.dx << "," << c.dy << " -" << c.shrinkWidth << " -" << c.shrinkHeight;
  }
}

// With fakes installed, a null argument makes the check use the fake foreground window. No
// foreground gives false, and the covering window is refused when it is also the desktop or the
// shell.
TEST_F(FullScreen, ForegroundDesktopShellAndProgramManager) {
  ASSERT_TRUE(window.Place(monitor.left, monitor.top, width, height));
  KV_SetWindowQueries(&kFakeQueries);
  g_foreground = nullptr;
  EXPECT_FALSE(KV_IsFullScreenAppActive(nullptr));
  g_foreground = window.handle();
  EXPECT_TRUE(KV_IsFullScreenAppActive(nullptr));
  g_desktop = window.handle();
  EXPECT_FALSE(KV_IsFullScreenAppActive(nullptr));
  g_desktop = nullptr;
  g_shell = window.handle();
  EXPECT_FALSE(KV_IsFullScreenAppActive(nullptr));
  g_shell = nullptr;

  // A window titled "Program Manager" is refused even when it covers the monitor, whether it is
  // passed directly or found as the foreground.
  TestWindow shell("Program Manager");
  ASSERT_TRUE(shell.Place(monitor.left, monitor.top, width, height));
  EXPECT_FALSE(KV_IsFullScreenAppActive(shell.handle()));
  g_foreground = shell.handle();
  EXPECT_FALSE(KV_IsFullScreenAppActive(nullptr));
  // The title read is the one of the window under test, not of the foreground window.
  EXPECT_TRUE(KV_IsFullScreenAppActive(window.handle()));

  KV_SetWindowQueries(nullptr);
  // With the real queries back, the real desktop window is not reported as full screen.
  EXPECT_FALSE(KV_IsFullScreenAppActive(GetDesktopWindow()));
}

TEST_F(FullScreen, LongTitleIsReadSafely) {
  // A 1000-character title, far longer than "Program Manager", must still let the check finish and
  // report the window as full screen.
  const std::string title(1000, 'T');
  SetWindowTextA(window.handle(), title.c_str());
  ASSERT_TRUE(window.Place(monitor.left, monitor.top, width, height));
  EXPECT_TRUE(KV_IsFullScreenAppActive(window.handle()));
}

// A throwaway key under HKLM in both registry views, deleted afterwards.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps separate test runs from sharing one key.
    keyPath = "SOFTWARE\\OrvaneKvutilsTest" + std::to_string(GetCurrentProcessId());
  }
  void TearDown() override {
    // Deletes the key in both the 32-bit and 64-bit views, since tests write to either.
    for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
      HKEY software;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) ==
          ERROR_SUCCESS) {
        // substr(9) drops the nine characters of "SOFTWARE\\", because the key is deleted relative
        // to the already opened SOFTWARE key.
        RegDeleteTreeA(software, keyPath.substr(9).c_str());
        RegCloseKey(software);
      }
    }
  }
  // Creates the key in the given view and writes one raw value. A failed ASSERT returns from this
  // helper only, not from the calling test.
  void Set(REGSAM view, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetString(REGSAM view, const char* name, const std::string& text) {
    // The size includes the terminating NUL, as stored REG_SZ data usually does.
    Set(view, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }
  std::string keyPath;
};

TEST_F(Registry, StringTypesOnlyEverythingElseEmpty) {
  // Zero adds no view flag, so the process's own registry view is used.
  const REGSAM native = 0;
  SetString(native, "InstallLocation", "C:\\Tools\\Updater\\");
  // The 15 bytes cover the 14 characters plus the NUL, and the value is expected back unexpanded.
  Set(native, "Expand", REG_EXPAND_SZ, "%SystemRoot%\\x", 15);
  const DWORD number = 42;
  Set(native, "Number", REG_DWORD, &number, sizeof number);
  Set(native, "NoNul", REG_SZ, "abcdef", 3);  // stored without a terminating NUL
  // The read stops at the embedded NUL and returns "ab".
  Set(native, "Inner", REG_SZ, "ab\0cd", 6);
  Set(native, "Empty", REG_SZ, "", 1);
  const std::string big(5000, 'b');
  // A 5000-byte value checks that the whole text is returned, not just a first part.
  SetString(native, "Big", big);

  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "InstallLocation"), "C:\\Tools\\Updater\\");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Expand"), "%SystemRoot%\\x");
  // Only string types yield text; a REG_DWORD reads as empty, just like a missing value or key.
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Number"), "");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "NoNul"), "abc");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Inner"), "ab");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Empty"), "");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Big"), big);
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Missing"), "");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath + "\\NoSuchKey", "InstallLocation"), "");
}

// The 32-bit view is read first, and the native view only as a fallback, so a value present in
// both reads from the 32-bit view.
TEST_F(Registry, ThirtyTwoBitViewFirstThenNative) {
  SetString(KEY_WOW64_64KEY, "OnlyNative", "native");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "OnlyNative"), "native");
  SetString(KEY_WOW64_32KEY, "OnlyWow", "wow");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "OnlyWow"), "wow");
  SetString(KEY_WOW64_64KEY, "Both", "native");
  SetString(KEY_WOW64_32KEY, "Both", "wow");
  EXPECT_EQ(KV_RegistryReadStringHKLM(keyPath, "Both"), "wow");
}

}  // namespace
