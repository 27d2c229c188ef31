// System-wide hotkeys stored as shortcut words: the virtual-key code in the low
// byte plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

constexpr WORD kShortcutShift = 0x2000;
constexpr WORD kShortcutCtrl = 0x4000;
constexpr WORD kShortcutAlt = 0x8000;

// MOD_SHIFT / MOD_CONTROL / MOD_ALT of a shortcut word.
UINT HotKeyShortcutToModifiers(WORD shortcut);
// Virtual-key code of a shortcut word (its low byte).
UINT HotKeyShortcutToVirtualKey(WORD shortcut);
// Shortcut word from MOD_* flags (other flags ignored) and a virtual-key code.
WORD HotKeyToShortcut(UINT modifiers, UINT virtualKey);

// Why a shortcut word cannot serve as a global hotkey. Windows itself would register
// most of these, and the key would then do nothing else in any program.
enum THotKeyFault {
  hkUsable,
  hkNoKey,          // modifiers alone (or nothing)
  hkNoCtrlOrAlt,    // a bare key or Shift+key
  hkWindowCommand,  // Alt+F4, Alt+Tab, Alt+Shift+Tab, Alt+Esc, Ctrl+Esc, Alt+Space, Ctrl+F4
  hkClipboardKey,   // Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Insert, Shift+Delete
};
THotKeyFault HotKeyFault(WORD shortcut);

class THotKeyManager {
public:
  THotKeyManager() = default;
  ~THotKeyManager();
  THotKeyManager(const THotKeyManager&) = delete;
  THotKeyManager& operator=(const THotKeyManager&) = delete;

  // Registers the hotkey system-wide. Returns its id (never 0), or 0 when it has a
  // fault (HotKeyFault) or the system refuses it (taken by another program).
  WORD AddHotKey(WORD shortcut);
  // Unregisters every hotkey this manager registered.
  void ClearHotKeys();
  size_t Count() const { return ids_.size(); }
  // The window that receives WM_HOTKEY (created on the first AddHotKey).
  HWND Handle() const { return hwnd_; }

  // Fired from WM_HOTKEY: the pressed shortcut word and the id of its hotkey.
  std::function<void(WORD hotkey, WPARAM index)> OnHotKeyPressed;

private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool EnsureWindow();
  WORD NextFreeId();

  HWND hwnd_ = nullptr;
  WORD lastId_ = 0;
  std::vector<WORD> ids_;
};
