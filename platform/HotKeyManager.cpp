#include "platform/HotKeyManager.h"

#include <algorithm>
#include <cstring>

#include "platform/Application.h"

namespace {

const char kHotKeyWindowClass[] = "OrvaneHotKeyWindow";
// Applications may use ids 0x0001 to 0xBFFF; the rest belongs to shared DLLs.
const WORD kMaxHotKeyId = 0xBFFF;

}  // namespace

UINT HotKeyShortcutToModifiers(WORD shortcut) {
  UINT modifiers = 0;
  if (shortcut & kShortcutShift) modifiers |= MOD_SHIFT;
  if (shortcut & kShortcutCtrl) modifiers |= MOD_CONTROL;
  if (shortcut & kShortcutAlt) modifiers |= MOD_ALT;
  return modifiers;
}

UINT HotKeyShortcutToVirtualKey(WORD shortcut) { return shortcut & 0xFF; }

WORD HotKeyToShortcut(UINT modifiers, UINT virtualKey) {
  WORD shortcut = static_cast<WORD>(virtualKey & 0xFF);
  if (modifiers & MOD_SHIFT) shortcut |= kShortcutShift;
  if (modifiers & MOD_CONTROL) shortcut |= kShortcutCtrl;
  if (modifiers & MOD_ALT) shortcut |= kShortcutAlt;
  return shortcut;
}

THotKeyFault HotKeyFault(WORD shortcut) {
  const UINT key = HotKeyShortcutToVirtualKey(shortcut);
  const WORD mods = shortcut & (kShortcutShift | kShortcutCtrl | kShortcutAlt);
  if (key == 0) return hkNoKey;
  // The clipboard keys come first: Shift+Insert and Shift+Delete have no Ctrl or Alt
  // either, but what they take away is the paste and the cut.
  const struct {
    WORD mods;
    UINT key;
    THotKeyFault fault;
  } taken[] = {
      {kShortcutAlt, VK_F4, hkWindowCommand},      {kShortcutAlt, VK_TAB, hkWindowCommand},
      {kShortcutAlt | kShortcutShift, VK_TAB, hkWindowCommand},
      {kShortcutAlt, VK_ESCAPE, hkWindowCommand},  {kShortcutCtrl, VK_ESCAPE, hkWindowCommand},
      {kShortcutAlt, VK_SPACE, hkWindowCommand},   {kShortcutCtrl, VK_F4, hkWindowCommand},
      {kShortcutCtrl, 'C', hkClipboardKey},        {kShortcutCtrl, 'X', hkClipboardKey},
      {kShortcutCtrl, 'V', hkClipboardKey},        {kShortcutCtrl, VK_INSERT, hkClipboardKey},
      {kShortcutShift, VK_INSERT, hkClipboardKey}, {kShortcutShift, VK_DELETE, hkClipboardKey},
  };
  for (const auto& t : taken)
    if (t.mods == mods && t.key == key) return t.fault;
  if (!(mods & (kShortcutCtrl | kShortcutAlt))) return hkNoCtrlOrAlt;
  return hkUsable;
}

THotKeyManager::~THotKeyManager() {
  ClearHotKeys();
  if (hwnd_) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool THotKeyManager::EnsureWindow() {
  if (hwnd_) return true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc;
  if (!GetClassInfoExA(instance, kHotKeyWindowClass, &wc)) {
    std::memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &THotKeyManager::WndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHotKeyWindowClass;
    if (!RegisterClassExA(&wc)) return false;
  }
  // Message-only: WM_HOTKEY is posted, so no top-level window is needed.
  hwnd_ = CreateWindowExA(0, kHotKeyWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          instance, nullptr);
  if (!hwnd_) return false;
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

WORD THotKeyManager::NextFreeId() {
  for (int tries = 0; tries < kMaxHotKeyId; ++tries) {
    lastId_ = static_cast<WORD>(lastId_ >= kMaxHotKeyId ? 1 : lastId_ + 1);
    if (std::find(ids_.begin(), ids_.end(), lastId_) == ids_.end()) return lastId_;
  }
  return 0;
}

WORD THotKeyManager::AddHotKey(WORD shortcut) {
  // Decided here, not by the system, which would take every one of them.
  if (HotKeyFault(shortcut) != hkUsable || !EnsureWindow()) return 0;
  const UINT key = HotKeyShortcutToVirtualKey(shortcut);
  WORD id = NextFreeId();
  if (id == 0) return 0;
  if (!RegisterHotKey(hwnd_, id, HotKeyShortcutToModifiers(shortcut), key)) return 0;
  ids_.push_back(id);
  return id;
}

void THotKeyManager::ClearHotKeys() {
  for (WORD id : ids_) UnregisterHotKey(hwnd_, id);
  ids_.clear();
}

LRESULT CALLBACK THotKeyManager::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HOTKEY) {
    auto* self = reinterpret_cast<THotKeyManager*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // A press still queued when the program began to end does nothing.
    if (self && self->OnHotKeyPressed && !Application.Terminated()) {
      // No exception crosses a window procedure: it goes to the exception display.
      Application.Guard([&] { self->OnHotKeyPressed(HotKeyToShortcut(LOWORD(lParam), HIWORD(lParam)), wParam); });
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
