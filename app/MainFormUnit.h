// The quote window: the program's main form. It lives hidden in the notification
// area and pops up with a random quote from the user's books.
//
// Conventions for everyone adding code to this form:
// - Components are members held by value, constructed in declaration order
//   (parents before children); TComponent(owner, name) registers them by name.
// - BuildForm() (MainFormUnit.cpp) is the form "resource": it sets every
//   component's design values and binds EVERY event named below to its handler
//   member. Handlers are only implemented in their own files; nobody rebinds.
// - Handlers take the platform's event signatures (Controls.h): a click is
//   Handler(TComponent* sender); sender is nullptr when code calls it directly.
// - Options are read straight from the controls of the global OptionsForm at the
//   moment they are needed; nothing caches a copy.
// - Window-free logic lives in free functions beside the form (QuoteDraw.h,
//   WindowFit.h, WindowPlacement.h, OptionSettings.h); the members call them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/WindowFit.h"
#include "books/ConfigEntryBook.h"
#include "platform/AppAutoRun.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/HotKeyManager.h"
#include "platform/Menus.h"
#include "platform/RichEdit.h"
#include "platform/SkinData.h"
#include "platform/Storage.h"
#include "platform/Timer.h"
#include "platform/TrayIcon.h"
#include "platform/WavPlayer.h"

// Shown whenever there is no quote.
inline constexpr const char* WelcomeText =
    "To get started, press the Menu button, select \"Preferences\" and then choose which books to "
    "activate.\r\n\r\nThen just double-click the tray icon (or hit alt+W) whenever you want some wisdom.";

// The product home page (a build setting): opened by the home-page menu items and
// written into the header line of a new "UserQuotes.txt".
extern const char* const HomePageUrl;

// The settings file's name in the configuration folder.
inline constexpr const char* SettingsFileName = "Orvane.ini";

// A window message as the message-map handlers see it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

class TMainForm : public TForm {
 public:
  // Builds the form (components, design values, event bindings, own fields). Touches
  // no file and reads no setting, so tests can make one.
  explicit TMainForm(TComponent* owner = nullptr);
  ~TMainForm() override;

  // The rest of the program's construction, called by WinMain right after the form
  // was made: folders, user quote file, settings copy, SetIniFileLocation, the
  // minimize event, display/help names, updater redirect file.
  void ConstructProgram();

  // ---- Own fields, in this order --------------------------------------------
  HWND PreviousForegroundWindow = nullptr;
  std::string DisplayName = "Orvane";
  std::string HelpFileName = "Orvane.chm";
  bool StartUpDone = false;
  bool ExitRequested = false;
  bool FirstShowPending = true;
  bool FirstRun = false;
  int PopupHotKeyId = 0;
  int PasteHotKeyId = 0;
  std::string ProgramFolder;       // executable's folder, trailing backslash
  std::string ProgramBooksFolder;  // ProgramFolder + "Books"
  std::string UserBooksFolder;     // ConfigFolder + "Books"
  std::string ConfigFolder;        // configuration folder, trailing backslash
  bool PortableMode = false;
  std::string QuoteText;
  std::string BookLinkUrl;
  std::string BookLinkCaption;
  std::string BookTitle;
  ConfigEntryBook* CurrentBookEntry = nullptr;  // not owning; cleared or re-found by ScanBooks
  int TotalQuoteCount = 0;
  int OnTheHourPeriod = -1;
  int DateLineHeight = 0;
  KvBookManager BookManager;
  // Set when the exit was asked from outside (another program's exit request, the
  // end of the session): nothing may then wait for the user, so a failed save is
  // not reported. Only the user's own Exit reports it.
  bool ExitAskedFromOutside = false;
  // Set once an exit has saved the settings and released the hotkeys: the program is
  // ending, and a further request (a second message, the session's end after its
  // query) saves nothing again.
  bool ExitCarriedOut = false;
  // Set by the program's construction until LoadOptions has read the settings: a
  // waiting exit request is not carried out before (its save would write the defaults
  // over them), it only keeps new windows away (EndingNow).
  bool SettingsPending = false;
  // Set while an update check runs (it waits for its server, or its result is open).
  bool UpdateCheckRunning = false;
  // Set by LoadOptions when the settings file exists but could not be read: the
  // program runs on the defaults, and nothing outside it follows them (no Run value
  // written or removed, no update check at start-up); the file is kept.
  bool SettingsUnread = false;
  // The Run value is left alone while this is set: the settings were unread and
  // "Start with Windows" still holds what it had after loading (its default). The
  // user's first change of that option in Preferences clears it.
  bool RunValueHeld = false;
  bool StartWithWindowsAsLoaded = false;
  // Minutes since 1970 of the last on-the-hour pop-up (-1: none), so the 58-second
  // tick pops up at most once in a qualifying minute.
  long long LastOnTheHourMinute = -1;

  // ---- Components ------------------------------------------------------------
  // Display controls.
  TRichEdit RichEditQuote{this, "RichEditQuote"};
  TLabel LabelQuoteInfo{this, "LabelQuoteInfo"};
  // Buttons.
  TButton ButtonMenu{this, "ButtonMenu"};
  TButton ButtonCopyClip{this, "ButtonCopyClip"};
  TButton ButtonRandom{this, "ButtonRandom"};
  TButton ButtonOK{this, "ButtonOK"};
  // Timers (created disabled).
  TTimer TimerAutoPopUp{this, "TimerAutoPopUp"};
  TTimer TimerAutoHide{this, "TimerAutoHide"};
  TTimer TimerFirstShow{this, "TimerFirstShow"};
  // Menu images (index = the image column of the menu tables).
  TImageList ImageListMenus{this, "ImageListMenus"};
  // Tray menu, items in menu order.
  TPopupMenu PopupMenuTray{this, "PopupMenuTray"};
  TMenuItem EnableAutoPopUpTimerItem{&PopupMenuTray, "EnableAutoPopUpTimerItem"};
  TMenuItem N3{&PopupMenuTray, "N3"};
  TMenuItem RestoreItem{&PopupMenuTray, "RestoreItem"};
  TMenuItem N8{&PopupMenuTray, "N8"};
  TMenuItem PreferencesItem2{&PopupMenuTray, "PreferencesItem2"};
  TMenuItem N10{&PopupMenuTray, "N10"};
  TMenuItem VisitHomepageItem2{&PopupMenuTray, "VisitHomepageItem2"};
  TMenuItem ItemCheckforUpdates2{&PopupMenuTray, "ItemCheckforUpdates2"};
  TMenuItem N11{&PopupMenuTray, "N11"};
  TMenuItem HelpItem2{&PopupMenuTray, "HelpItem2"};
  TMenuItem N2{&PopupMenuTray, "N2"};
  TMenuItem ExitItem2{&PopupMenuTray, "ExitItem2"};
  // The window's "more" menu, items in menu order.
  TPopupMenu PopupMenuMore{this, "PopupMenuMore"};
  TMenuItem EnableAutoPopUpTimer2{&PopupMenuMore, "EnableAutoPopUpTimer2"};
  TMenuItem N7{&PopupMenuMore, "N7"};
  TMenuItem SearchItem{&PopupMenuMore, "SearchItem"};
  TMenuItem N4{&PopupMenuMore, "N4"};
  TMenuItem CopytoClipboardItem{&PopupMenuMore, "CopytoClipboardItem"};
  TMenuItem MenuItemEditContainingQuoteBook{&PopupMenuMore, "MenuItemEditContainingQuoteBook"};
  TMenuItem N1{&PopupMenuMore, "N1"};
  TMenuItem PreferencesItem{&PopupMenuMore, "PreferencesItem"};
  TMenuItem N5{&PopupMenuMore, "N5"};
  TMenuItem VisitHomepageItem{&PopupMenuMore, "VisitHomepageItem"};
  TMenuItem ItemCheckForUpdates{&PopupMenuMore, "ItemCheckForUpdates"};
  TMenuItem N6{&PopupMenuMore, "N6"};
  TMenuItem HelpItem{&PopupMenuMore, "HelpItem"};
  TMenuItem N9{&PopupMenuMore, "N9"};
  TMenuItem ExitItem{&PopupMenuMore, "ExitItem"};
  // Tray icon, hotkeys, sounds, start with Windows, skin. BuildForm sets the tray
  // icon's hint and binds its events; creating its window (acTrayIcon.Create) is
  // the start-up's job.
  TacTrayIcon acTrayIcon;
  THotKeyManager HotKeyManager;
  TacWavPlayer acWavPlayer1;  // the pop-up sound
  TacWavPlayer acWavPlayer2;  // the sound of the 't' key and right-button gestures
  TacAppAutoRun acAppAutoRun;
  TSkinData SkinData1;
  // Settings storage: the ini back end, the storage, this form's saver.
  TrsIniData rsIniData1;
  TrsStorage rsStorage1;
  TrsPropSaver rsPropSaver1;

  // ---- Settings -------------------------------------------------------------
  void SetIniFileLocation();
  bool LoadOptions();
  // False when the file could not be written (reported unless the session ends).
  bool SaveOptions();

  // ---- Book list ------------------------------------------------------------
  void ScanBooks();
  // Tells the user once which books the scan found but cannot open (names outside the code page).
  void TellUnusableBooks(const std::vector<std::string>& paths);
  void TellUnusableSettingFiles();
  void ApplyDisabledBooks();
  void FillBookList();
  void LoadEnabledBooks(bool force);
  void CountQuotes();
  bool ReloadChangedBooks();

  // ---- Random quote and display ---------------------------------------------
  void PickRandomQuote();
  void DisplayQuote();
  void ApplyDisplayFont();

  // ---- Fitting and placement --------------------------------------------------
  // The window's size for `text`, laid out off-screen in the edit's font before the
  // text goes into the (empty) edit: one measurement per font size. The edit takes
  // the font size the text fits at; the window does not move yet.
  SIZE FitWindowToText(const std::string& text);
  // The fitting options as the options form holds them now.
  FitOptions QuoteFitOptions() const;
  // Places the window, at this size, on the chosen work area: one move.
  void PositionWindow(int width, int height);
  void PositionWindow();  // at its present size
  void FormShow(TComponent* sender);
  void TimerFirstShowTimer(TComponent* sender);

  // ---- Tray, timers and hotkeys -------------------------------------------
  void SeedRandom();
  void RegisterHotKeys();
  void UnregisterHotKeys();
  // Names, in one message, each hotkey that the last RegisterHotKeys could not register
  // (another program holds it); called once at start-up and after each close of
  // Preferences, never while the program ends.
  void TellRefusedHotKeys();
  void HotKeyManagerHotKeyPressed(WORD hotkey, WPARAM index);
  bool IsHiddenInTray();
  void ShowPopUp();
  void HideToTray();
  void TrimWorkingSet();
  void DoOnMinimize();
  void ToggleDisplay();
  void acTrayIconDblClick(TComponent* sender);
  void acTrayIconRestore(TComponent* sender);
  void RestoreItemClick(TComponent* sender);
  void ExitItemClick(TComponent* sender);
  void TimerAutoPopUpTimer(TComponent* sender);
  void TimerAutoHideTimer(TComponent* sender);
  void RememberForegroundWindow();
  void RestoreForegroundWindow();

  // ---- Clipboard and paste --------------------------------------------------
  void CopytoClipboardItemClick(TComponent* sender);
  void PasteQuote();
  void SendPasteKeys();

  // ---- Applying options -----------------------------------------------------
  void ApplyOptions(bool atStartUp);
  void ApplySkin();

  // ---- Start-up and exit ----------------------------------------------------
  void DoStartUp();
  void FormCloseQuery(TComponent* sender, bool& canClose);
  void WMQueryEndSession(TMessage& message);
  void WMEndSession(TMessage& message);
  void WMClose(TMessage& message);
  void WMUser(TMessage& message);
  // The exit asked by another program or by the end of the session: the program
  // saves and ends, and nothing waits for the user on the way.
  void EndAsAskedFromOutside();
  void OnFormMove(TMessage& message);
  void ItemCheckForUpdatesClick(TComponent* sender);
  void CheckForUpdates(std::string switches);
  // Carries out a close or exit request still waiting in the queue for this window.
  void TakeWaitingExitRequest();
  // TakeWaitingExitRequest (once the settings are read: before, a waiting exit request
  // is only looked for), then whether the program is ending or an exit request waits.
  // The application object asks it (Application.Ending()).
  bool EndingNow();
  bool ExitRequestWaiting();

  // ---- Pop-up timers ----------------------------------------------------------
  void ArmAutoPopUpTimer();
  void ArmAutoHideTimer();

  // ---- Quote-window commands --------------------------------------------------
  void ButtonOkClick(TComponent* sender);
  void ButtonRandomClick(TComponent* sender);
  void ButtonCopyClipClick(TComponent* sender);
  void RichEditQuoteEnter(TComponent* sender);
  void ButtonMenuClick(TComponent* sender);
  void HelpItemClick(TComponent* sender);
  void VisitHomepageItemClick(TComponent* sender);
  void SearchItemClick(TComponent* sender);
  void PreferencesItemClick(TComponent* sender);
  void AnyFormKeyDown(TComponent* sender, WORD& key, TShiftState shift);
  void EscFormKeyDown(TComponent* sender, WORD& key, TShiftState shift);
  void AnyFormKeyPress(TComponent* sender, char& key);
  void EscFormKeyPress(TComponent* sender, char& key);
  void LabelQuoteInfoClick(TComponent* sender);
  void ButtonOKMouseDown(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RichEditQuoteMouseDown(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RichEditQuoteMouseUp(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y);
  void MenuItemEditContainingQuoteBookClick(TComponent* sender);
  void EnableAutoPopUpTimerItemClick(TComponent* sender);
  void EnableAutoPopUpTimer2Click(TComponent* sender);

 protected:
  // The message map: WM_MOVE, WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION and WM_USER
  // go to their handlers (not passed on); everything else to TForm::WndProc.
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildForm();
  void InstallEndingQuery();
};

// Keeps the application's own window off the taskbar and hidden.
void StopAppWindowFromAppearingOnTaskbar();

// How the main form reaches the update check (the updater's redirect file and the
// check itself); tests put their own in and call ResetUpdateCalls() after.
struct TUpdateCalls {
  std::function<bool(std::string name, std::string folder)> WriteRedirectFile;
  std::function<bool(std::string name, HWND owner, std::string folder, std::string hint,
                     std::string switches, std::string caption, bool forceBuiltIn)>
      RunCheck;
};
TUpdateCalls& UpdateCalls();
void ResetUpdateCalls();

extern TMainForm* MainForm;
