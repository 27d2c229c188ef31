// A small text editor for the end-to-end tests: a window of the class
// "OrvaneTestEditor" filled by a multi-line Edit control that has the keyboard
// focus whenever the window is active, so that keys typed into it (Ctrl+V too)
// reach the Edit control as in any editor. Editors differ in their window
// classes (today's Notepad has no Edit control at all); this one stays the same.
#include <windows.h>

namespace {

HWND g_edit = nullptr;

LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_edit = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
                               0, 0, 0, 0, window, nullptr, nullptr, nullptr);
      return g_edit != nullptr ? 0 : -1;
    case WM_SIZE:
      MoveWindow(g_edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(g_edit);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA type = {};
  type.lpfnWndProc = EditorProc;
  type.hInstance = instance;
  type.hCursor = LoadCursor(nullptr, IDC_ARROW);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = "OrvaneTestEditor";
  if (!RegisterClassA(&type)) return 1;
  HWND window = CreateWindowExA(0, "OrvaneTestEditor", "Test Editor", WS_OVERLAPPEDWINDOW,
                                100, 100, 400, 300, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
