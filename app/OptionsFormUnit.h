// The Preferences dialog, whose controls ARE the program's settings, and the
// (never shown) search form.
//
// How the options form is built:
// - Every control is a member held by value, constructed in declaration order with
//   its parent (page, group box) constructed before it. The control objects hold
//   their values without any window, so settings load, save and are read before the
//   dialog was ever shown.
// - The constructor (OptionsFormUnit.cpp) gives every control its default value
//   (the settings table in OptionSettings.cpp), fills the two radio groups' items,
//   sets the monitor number's maximum, selects the default page, and wires the
//   property saver. It then calls BuildLayout().
// - BuildLayout() (the dialog's own file) gives the dialog its look and behaviour:
//   captions, bounds, anchors, fonts, visibility, dialogs' titles and filters, menu
//   captions and images, and binds every event to its handler below. It must not
//   change any control's value (that would override the defaults).
// - Windows are created only when the dialog is first shown (ShowModal creates the
//   form's window and its children's, pushing the held values into them).
// - Menu items are declared in menu order (a TMenuItem joins its menu when constructed).
#pragma once

#include <string>
#include <vector>

#include "books/BookStore.h"
#include "books/KvConfigManager.h"
#include "books/ConfigEntry.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/RichEdit.h"
#include "platform/Storage.h"

class TOptionsForm : public TForm {
 public:
  explicit TOptionsForm(TComponent* owner = nullptr);
  ~TOptionsForm() override;

  // ---- Own fields ---------------------------------------------------------------
  bool FillingSkinList = false;
  KvConfigEntryManager SkinManager;
  // Files named in the settings that exist but have no ANSI path (a name outside
  // the code page without a short name), found while the settings loaded.
  std::vector<std::string> UnusableSettingFiles;

  // ---- Components -----------------------------------------------------------
  TButton ButtonOk{this, "ButtonOk"};
  TFontDialog FontDialog{this, "FontDialog"};
  TrsPropSaver rsPropSaver1;
  TPopupMenu PopupMenuBooks{this, "PopupMenuBooks"};
  TMenuItem EditThisBookItem{&PopupMenuBooks, "EditThisBookItem"};
  TMenuItem VisitWebpageforBookItem{&PopupMenuBooks, "VisitWebpageforBookItem"};
  TMenuItem N1{&PopupMenuBooks, "N1"};
  TMenuItem ExportthisBookInAnotherFormat1{&PopupMenuBooks, "ExportthisBookInAnotherFormat1"};
  TMenuItem MenuItemExportMultilinePercents{&ExportthisBookInAnotherFormat1, "MenuItemExportMultilinePercents"};
  TMenuItem MenuItemExportSingleLines{&ExportthisBookInAnotherFormat1, "MenuItemExportSingleLines"};
  TMenuItem N2{&PopupMenuBooks, "N2"};
  TMenuItem RescanBookDirectoryItem{&PopupMenuBooks, "RescanBookDirectoryItem"};
  TOpenDialog OpenDialog1{this, "OpenDialog1"};
  TPageControl PageControl{this, "PageControl"};
  TTabSheet TabSheetBooks{&PageControl, "TabSheetBooks"};
  TTabSheet TabSheetGeneralOptions{&PageControl, "TabSheetGeneralOptions"};
  // Page "Books".
  TLabel Label1{&TabSheetBooks, "Label1"};
  TCheckListBox CheckListBoxBooks{&TabSheetBooks, "CheckListBoxBooks"};
  TLabel Label3{&TabSheetBooks, "Label3"};
  TRichEdit RichEditBookInfo{&TabSheetBooks, "RichEditBookInfo"};
  // Page "General Options".
  TGroupBox GroupBox1{&TabSheetGeneralOptions, "GroupBox1"};
  TLabel Label6{&GroupBox1, "Label6"};
  TCheckBox CheckBoxAutoPopup{&GroupBox1, "CheckBoxAutoPopup"};
  TacNumberEdit acNumberEditPopUpMinutes{&GroupBox1, "acNumberEditPopUpMinutes"};
  TCheckBox CheckBoxHotkeyToggles{&GroupBox1, "CheckBoxHotkeyToggles"};
  TGroupBox GroupBox2{&TabSheetGeneralOptions, "GroupBox2"};
  TacNumberEdit acNumberEditMaxWidth{&GroupBox2, "acNumberEditMaxWidth"};
  TacNumberEdit acNumberEditMaxHeight{&GroupBox2, "acNumberEditMaxHeight"};
  TCheckBox CheckBoxShrinkFonts{&GroupBox2, "CheckBoxShrinkFonts"};
  TCheckBox CheckBoxExpandWindow{&GroupBox2, "CheckBoxExpandWindow"};
  TLabel Label4{&GroupBox2, "Label4"};
  TLabel Label7{&GroupBox2, "Label7"};
  TRadioGroup RadioGroupWindowPosition{&TabSheetGeneralOptions, "RadioGroupWindowPosition"};
  TCheckBox CheckBoxStartWithWindows{&GroupBox1, "CheckBoxStartWithWindows"};
  TGroupBox GroupBox3{&TabSheetGeneralOptions, "GroupBox3"};
  TLabel Label5{&GroupBox3, "Label5"};
  // Hidden page.
  TTabSheet TabSheetInternal{&PageControl, "TabSheetInternal"};
  TCheckBox CheckBoxFirstUse{&TabSheetInternal, "CheckBoxFirstUse"};
  TMemo MemoDisabledBooks{&TabSheetInternal, "MemoDisabledBooks"};
  TCheckBox CheckBoxOnTheHour{&GroupBox1, "CheckBoxOnTheHour"};
  TRadioGroup RadioGroupDateTime{&TabSheetGeneralOptions, "RadioGroupDateTime"};
  TCheckBox CheckBoxPreferWideWindow{&GroupBox2, "CheckBoxPreferWideWindow"};
  TSaveDialog SaveDialogExport{this, "SaveDialogExport"};
  TCheckBox CheckBoxPopupFocus{&GroupBox1, "CheckBoxPopupFocus"};
  TGroupBox GroupBox4{&TabSheetGeneralOptions, "GroupBox4"};
  THotKey HotKeyTrigger{&GroupBox4, "HotKeyTrigger"};
  TLabel Label2{&GroupBox4, "Label2"};
  TLabel Label8{&GroupBox4, "Label8"};
  THotKey HotKeyTriggerRandQuote{&GroupBox4, "HotKeyTriggerRandQuote"};
  TCheckBox CheckBoxAutoHide{&GroupBox1, "CheckBoxAutoHide"};
  TacNumberEdit acNumberEditAutoHideTime{&GroupBox1, "acNumberEditAutoHideTime"};
  TLabel Label9{&GroupBox1, "Label9"};
  TacNumberEdit acNumberEditMonitorId{&GroupBox2, "acNumberEditMonitorId"};
  TCheckBox CheckBoxForceMonitor{&GroupBox2, "CheckBoxForceMonitor"};
  TCheckBox CheckBoxCheckUpdates{&GroupBox1, "CheckBoxCheckUpdates"};
  TComboBox ComboBoxSkinList{&GroupBox3, "ComboBoxSkinList"};
  TCheckBox CheckBoxUseSkin{&GroupBox3, "CheckBoxUseSkin"};
  TEdit EditSkinFileName{&TabSheetInternal, "EditSkinFileName"};
  TButton ButtonFont{&GroupBox3, "ButtonFont"};
  TacCheckGroupBox CheckBoxSoundOnPopUp{&TabSheetGeneralOptions, "CheckBoxSoundOnPopUp"};
  TButton ButtonBrowseSoundFile{&CheckBoxSoundOnPopUp, "ButtonBrowseSoundFile"};
  TButton SpeedButtonPlay{&CheckBoxSoundOnPopUp, "SpeedButtonPlay"};
  TEdit EditSoundFile{&CheckBoxSoundOnPopUp, "EditSoundFile"};
  TCheckBox CheckBoxShowQuoteOnStart{&GroupBox1, "CheckBoxShowQuoteOnStart"};

  // ---- Event handlers ---------------------------------------------------------
  void FormShow(TComponent* sender);
  void FormClose(TComponent* sender, TCloseAction& action);
  void ButtonOkClick(TComponent* sender);
  void ButtonFontClick(TComponent* sender);
  void CheckListBoxBooksClick(TComponent* sender);
  void CheckListBoxBooksClickCheck(TComponent* sender);
  void CheckBoxAutoPopupClick(TComponent* sender);
  void CheckBoxOnTheHourClick(TComponent* sender);
  void SkinOptionChange(TComponent* sender);
  void ComboBoxSkinListChange(TComponent* sender);
  void ButtonBrowseSoundFileClick(TComponent* sender);
  void SpeedButtonPlayClick(TComponent* sender);
  void EditThisBookItemClick(TComponent* sender);
  void VisitWebpageforBookItemClick(TComponent* sender);
  void MenuItemExportMultilinePercentsClick(TComponent* sender);
  void MenuItemExportSingleLinesClick(TComponent* sender);
  void RescanBookDirectoryItemClick(TComponent* sender);

  // ---- Other operations -------------------------------------------------------
  void StoreDisabledBooks();
  BookStore* SelectedBook();  // nullptr when none
  void ExportBook(bool multiline, std::string separator);
  void FillSkinList();
  std::string SkinFileName();
  std::string SoundFilePath();

 private:
  // Look and behaviour of the dialog: captions, bounds, event bindings (see top).
  void BuildLayout();
};

// Applies the skin choice at once (ApplySkin of the main form).
void ApplySkinNow();

// An empty form that only keeps its window placement in the settings.
class TSearchForm : public TForm {
 public:
  explicit TSearchForm(TComponent* owner = nullptr);
  ~TSearchForm() override;

  TrsPropSaver rsPropSaver1;
};

extern TOptionsForm* OptionsForm;
extern TSearchForm* SearchForm;
