// Notification-area icon of the program, with the minimize-to-tray protocol the
// quote window relies on: the icon is always there, the minimized state is the
// one record of whether the form is hidden in the tray.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class TPopupMenu;

class TacTrayIcon {
public:
  // Callback message the shell sends to the icon's own window.
  static constexpr UINT CallbackMessage = WM_APP + 0x71;

  TacTrayIcon();
  ~TacTrayIcon();
  TacTrayIcon(const TacTrayIcon&) = delete;
  TacTrayIcon& operator=(const TacTrayIcon&) = delete;

  // Creates the hidden window that receives the shell's messages and adds the icon.
  // `form` is the window hidden and shown by the tray; `appWindow` (may be null)
  // is the application's own hidden window, hidden along with it. The icon starts
  // in the minimized state. False when the window could not be created.
  bool Create(HWND form, HWND appWindow, HICON icon, const std::string& hint);
  // Removes the icon and destroys the window (also done by the destructor).
  void Destroy();

  void SetIcon(HICON icon);
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  // Menu shown on a right click (not owned); the chosen item runs its click handling.
  void SetPopupMenu(TPopupMenu* menu) { menu_ = menu; }
  TPopupMenu* PopupMenu() const { return menu_; }

  // Hides the form (and the application's window) and plays "Minimize"; nothing
  // at all when already minimized.
  void MinimizeToTray();
  // Shows the form (activated or not), plays "RestoreUp", fires OnRestore and
  // clears the minimized state. The icon stays.
  void RestoreFromTray(bool activate);
  bool Minimized() const { return minimized_; }

  // True while the shell holds the icon (false e.g. before Explorer runs).
  bool IconAdded() const { return added_; }
  HWND Handle() const { return hwnd_; }
  // Shows the popup menu at the given screen point the standard way.
  void ShowPopupMenu(POINT at);

  std::function<void()> OnDblClick;
  std::function<void()> OnRestore;
  // Plays a system sound alias; tests replace it. Defaults to PlaySoundA.
  std::function<void(const char* alias)> PlaySystemSound;

private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void AddIcon();
  void FillData(NOTIFYICONDATAA& data, UINT flags) const;
  void Sound(const char* alias);

  HWND hwnd_ = nullptr;
  HWND form_ = nullptr;
  HWND appWindow_ = nullptr;
  HICON icon_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  std::string hint_;
  bool minimized_ = true;
  bool added_ = false;
  bool version4_ = false;
  UINT taskbarCreated_ = 0;
};
