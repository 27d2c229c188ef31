// The quote window's construction: its components with their design values and the
// binding of every event to its handler.
#include "app/MainFormUnit.h"

#include "app/MenuImages.h"
#include "app/OptionSettings.h"
#include "resources/resource.h"

// The home page is a build setting, shared with the shipped books and update-info file.
const char* const HomePageUrl = ORVANE_HOMEPAGE_URL;

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* /*owner*/) : TForm("MainForm") {
  BuildForm();
  InstallEndingQuery();
}

// The book list (and with it every book entry) goes with the members. The window goes
// first, so no message reaches a handler while members are being destroyed.
TMainForm::~TMainForm() {
  DestroyHandle();
  if (MainForm == this) MainForm = nullptr;
}

namespace {

TFont MakeFont(const char* name, int height, TColor color) {
  TFont font;
  font.SetName(name);
  font.SetHeight(height);
  font.SetColor(color);
  return font;
}

void SetUpItem(TMenuItem& item, const char* caption, int image = -1) {
  item.SetCaption(caption);
  item.SetImageIndex(image);
}

}  // namespace

void TMainForm::BuildForm() {
  // The form: a small always-on-top window with only the system menu.
  SetCaption(" Orvane");
  SetStayOnTop(true);
  SetBorderIcons(biSystemMenu);
  SetColor(clWindow);
  SetClientSize(408, 154);
  SetConstraints(410, 90);
  // Between pop-ups the tray needs only the window itself: the text, the link and the
  // buttons (and the rich edit's library) are made when it first shows a quote.
  SetControlsOnDemand(true);

  RichEditQuote.SetReadOnly(true);
  RichEditQuote.SetBorderVisible(false);
  RichEditQuote.SetScrollBars(ssBoth);
  RichEditQuote.SetWantReturns(false);
  RichEditQuote.SetMaxLength(63000);
  RichEditQuote.SetTabStop(false);
  RichEditQuote.SetCursor(crArrow);
  RichEditQuote.SetFont(MakeFont("MS Sans Serif", -19, clWindowText));
  RichEditQuote.SetBounds(8, 4, 395, 133);
  RichEditQuote.SetAnchors(akLeft | akTop | akRight | akBottom);

  LabelQuoteInfo.SetCaption("Learn more..");
  LabelQuoteInfo.SetFont(MakeFont("MS Sans Serif", -11, clBlue));
  LabelQuoteInfo.SetCursor(crHandPoint);
  LabelQuoteInfo.SetBounds(4, 137, 191, 16);
  LabelQuoteInfo.SetAnchors(akLeft | akRight | akBottom);

  struct ButtonDesign {
    TButton& button;
    const char* caption;
    int left, width;
  } buttons[] = {{ButtonMenu, "&menu..", 129, 66},
                 {ButtonCopyClip, "&copy", 199, 66},
                 {ButtonRandom, "&random", 269, 66},
                 {ButtonOK, "&OK", 339, 65}};
  for (ButtonDesign& b : buttons) {
    b.button.SetCaption(b.caption);
    b.button.SetBounds(b.left, 126, b.width, 25);
    b.button.SetAnchors(akRight | akBottom);
    b.button.SetTabStop(true);
  }
  ButtonCopyClip.SetHint("Copy quote to clipboard");

  for (TTimer* t : {&TimerAutoPopUp, &TimerAutoHide}) {
    t->SetEnabled(false);
    t->SetInterval(60000);
  }
  TimerFirstShow.SetEnabled(false);
  TimerFirstShow.SetInterval(100);

  // Menus (image = index into ImageListMenus, whose pictures load when a menu first
  // needs them).
  ImageListMenus.SetLoader(EnsureMenuImages);
  PopupMenuTray.SetImages(&ImageListMenus);
  PopupMenuMore.SetImages(&ImageListMenus);
  for (TMenuItem* item : {&EnableAutoPopUpTimerItem, &EnableAutoPopUpTimer2}) {
    SetUpItem(*item, "Enable Auto PopUp &Timer");
    item->SetAutoCheck(true);
    item->SetChecked(true);
  }
  for (TMenuItem* sep : {&N3, &N8, &N10, &N11, &N2, &N7, &N4, &N1, &N5, &N6, &N9}) SetUpItem(*sep, "-");
  SetUpItem(RestoreItem, "Gimme some wisdom! (double-click tray icon or use hotkey)", 1);
  SetUpItem(PreferencesItem2, "&Preferences", 11);
  SetUpItem(VisitHomepageItem2, "Visit Orvane Homepage for More Books", 9);
  SetUpItem(ItemCheckforUpdates2, "Check for Updates", 5);
  SetUpItem(HelpItem2, "Help", 0);
  SetUpItem(ExitItem2, "&Exit", 8);
  SetUpItem(SearchItem, "&Search..");
  SearchItem.SetVisible(false);
  SetUpItem(CopytoClipboardItem, "&Copy Item to Clipboard", 2);
  SetUpItem(MenuItemEditContainingQuoteBook, "Edit book containing this quote", 12);
  SetUpItem(PreferencesItem, "&Preferences", 11);
  SetUpItem(VisitHomepageItem, "Visit Orvane Homepage for More Books", 9);
  SetUpItem(ItemCheckForUpdates, "Check for Updates", 5);
  SetUpItem(HelpItem, "&Help", 0);
  SetUpItem(ExitItem, "&Exit", 8);

  acTrayIcon.SetHint("Orvane (double-click for some wisdom)");

  // Settings storage: this form keeps only its placement.
  rsStorage1.StorageData = &rsIniData1;
  rsPropSaver1.RootSection = "MainForm.rsPropSaver1";
  rsPropSaver1.Storage = &rsStorage1;
  BindFormPlacement(rsPropSaver1, *this, true);

  // ---- Event bindings ----------------------------------------------------------
  OnShow = [this](TComponent* s) { FormShow(s); };
  OnCloseQuery = [this](TComponent* s, bool& canClose) { FormCloseQuery(s, canClose); };
  OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { AnyFormKeyDown(s, k, sh); };
  OnKeyPress = [this](TComponent* s, char& k) { AnyFormKeyPress(s, k); };

  ButtonMenu.OnClick = [this](TComponent* s) { ButtonMenuClick(s); };
  ButtonCopyClip.OnClick = [this](TComponent* s) { ButtonCopyClipClick(s); };
  ButtonRandom.OnClick = [this](TComponent* s) { ButtonRandomClick(s); };
  for (TButton* b : {&ButtonMenu, &ButtonCopyClip, &ButtonRandom}) {
    b->OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { EscFormKeyDown(s, k, sh); };
    b->OnKeyPress = [this](TComponent* s, char& k) { EscFormKeyPress(s, k); };
  }
  ButtonOK.OnClick = [this](TComponent* s) { ButtonOkClick(s); };
  ButtonOK.OnMouseDown = [this](TComponent* s, TMouseButton b, TShiftState sh, int x, int y) {
    ButtonOKMouseDown(s, b, sh, x, y);
  };
  ButtonOK.OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { AnyFormKeyDown(s, k, sh); };
  ButtonOK.OnKeyPress = [this](TComponent* s, char& k) { AnyFormKeyPress(s, k); };

  RichEditQuote.OnEnter = [this](TComponent* s) { RichEditQuoteEnter(s); };
  RichEditQuote.OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { AnyFormKeyDown(s, k, sh); };
  RichEditQuote.OnKeyPress = [this](TComponent* s, char& k) { AnyFormKeyPress(s, k); };
  RichEditQuote.OnMouseDown = [this](TComponent* s, TMouseButton b, TShiftState sh, int x, int y) {
    RichEditQuoteMouseDown(s, b, sh, x, y);
  };
  RichEditQuote.OnMouseUp = [this](TComponent* s, TMouseButton b, TShiftState sh, int x, int y) {
    RichEditQuoteMouseUp(s, b, sh, x, y);
  };
  LabelQuoteInfo.OnClick = [this](TComponent* s) { LabelQuoteInfoClick(s); };
  // The buttons overlap the lower edge of the text and of the link label: they stay in
  // front of both (raised last to first, so the Tab order stays menu, copy, random, OK).
  OnCreate = [this](TComponent*) {
    for (TButton* b : {&ButtonOK, &ButtonRandom, &ButtonCopyClip, &ButtonMenu})
      SetWindowPos(b->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };

  TimerAutoPopUp.OnTimer = [this](TComponent* s) { TimerAutoPopUpTimer(s); };
  TimerAutoHide.OnTimer = [this](TComponent* s) { TimerAutoHideTimer(s); };
  TimerFirstShow.OnTimer = [this](TComponent* s) { TimerFirstShowTimer(s); };

  EnableAutoPopUpTimerItem.OnClick = [this](TComponent* s) { EnableAutoPopUpTimerItemClick(s); };
  RestoreItem.OnClick = [this](TComponent* s) { RestoreItemClick(s); };
  PreferencesItem2.OnClick = [this](TComponent* s) { PreferencesItemClick(s); };
  VisitHomepageItem2.OnClick = [this](TComponent* s) { VisitHomepageItemClick(s); };
  ItemCheckforUpdates2.OnClick = [this](TComponent* s) { ItemCheckForUpdatesClick(s); };
  HelpItem2.OnClick = [this](TComponent* s) { HelpItemClick(s); };
  ExitItem2.OnClick = [this](TComponent* s) { ExitItemClick(s); };
  EnableAutoPopUpTimer2.OnClick = [this](TComponent* s) { EnableAutoPopUpTimer2Click(s); };
  SearchItem.OnClick = [this](TComponent* s) { SearchItemClick(s); };
  CopytoClipboardItem.OnClick = [this](TComponent* s) { CopytoClipboardItemClick(s); };
  MenuItemEditContainingQuoteBook.OnClick = [this](TComponent* s) { MenuItemEditContainingQuoteBookClick(s); };
  PreferencesItem.OnClick = [this](TComponent* s) { PreferencesItemClick(s); };
  VisitHomepageItem.OnClick = [this](TComponent* s) { VisitHomepageItemClick(s); };
  ItemCheckForUpdates.OnClick = [this](TComponent* s) { ItemCheckForUpdatesClick(s); };
  HelpItem.OnClick = [this](TComponent* s) { HelpItemClick(s); };
  ExitItem.OnClick = [this](TComponent* s) { ExitItemClick(s); };

  acTrayIcon.OnDblClick = [this] { acTrayIconDblClick(nullptr); };
  acTrayIcon.OnRestore = [this] { acTrayIconRestore(nullptr); };
  HotKeyManager.OnHotKeyPressed = [this](WORD hotkey, WPARAM index) { HotKeyManagerHotKeyPressed(hotkey, index); };
}
