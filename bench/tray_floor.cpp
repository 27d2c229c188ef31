// The floor of the start-up benchmark: a bare Win32 program that only adds a tray
// icon and waits. It ends on the same exit request as Orvane (WM_USER 98/99).
// System libraries named on its command line (blank-separated) are loaded first,
// so the benchmark sees what each one costs alone.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

NOTIFYICONDATAA g_icon;

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_USER || msg == WM_CLOSE) && wParam == 98 && lParam == 99) {
    Shell_NotifyIconA(NIM_DELETE, &g_icon);
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  std::istringstream libraries(commandLine);
  for (std::string library; libraries >> library;) LoadLibraryA(library.c_str());
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.lpszClassName = "OrvaneTrayFloor";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "Tray floor", WS_POPUP, 0, 0, 0,
                              0, nullptr, nullptr, instance, nullptr);
  std::memset(&g_icon, 0, sizeof(g_icon));
  g_icon.cbSize = sizeof(g_icon);
  g_icon.hWnd = hwnd;
  g_icon.uID = 1;
  g_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  g_icon.uCallbackMessage = WM_APP + 1;
  g_icon.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  std::strcpy(g_icon.szTip, "Tray floor");
  Shell_NotifyIconA(NIM_ADD, &g_icon);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
