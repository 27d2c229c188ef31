/*
 * Checks that a window can be created and destroyed on this machine.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(Harness, HasDisplay) {
  // Without WS_VISIBLE the popup stays hidden while it exists.
  HWND w = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  DestroyWindow(w);
}
