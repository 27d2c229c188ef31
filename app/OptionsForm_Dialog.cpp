// The Preferences dialog: its layout, and what happens when it is shown and closed,
// the skin list, the display font and the sound file.
#include "app/DialogRunner.h"
#include "app/MainFormUnit.h"
#include "app/MenuImages.h"
#include "app/OptionsFormUnit.h"
#include "platform/Application.h"
#include "resources/resource.h"

namespace {

// Builds a new font on each call and returns it by value; BuildLayout hands it to the form once,
// before any control is placed.
TFont DialogFont() {
  TFont font;
  font.SetName("MS Sans Serif");
  font.SetHeight(-11);
  font.SetColor(clWindowText);
  return font;
}

// Every layout helper below ends here, so a change to how bounds are set reaches each control of
// the dialog.
void Place(TWinControl& control, int left, int top, int width, int height) {
  control.SetBounds(left, top, width, height);
}

// A control the Tab key stops at.
void Field(TWinControl& control, int left, int top, int width, int height) {
  Place(control, left, top, width, height);
  control.SetTabStop(true);
}

// Every check box gets the same height of 17 and becomes a tab stop through Field; only the
// caption, the position and the width differ per call.
void Check(TCheckBox& box, const char* caption, int left, int top, int width) {
  box.SetCaption(caption);
  Field(box, left, top, width, 17);
}

// Labels go through Place, not Field, so the Tab key never stops on them; their height is always
// 13.
void Text(TLabel& label, const char* caption, int left, int top, int width) {
  label.SetCaption(caption);
  Place(label, left, top, width, 13);
}

// The default image of -1 is what the two separator items, N1 and N2, get.
void Item(TMenuItem& item, const char* caption, int image = -1) {
  item.SetCaption(caption);
  item.SetImageIndex(image);
}

}  // namespace

void TOptionsForm::BuildLayout() {
  // The form. Sizes go parents first: a control keeps its distances to the edges it is
  // anchored to, measured when it is placed.
  SetCaption("Orvane Options");
  SetBorderIcons(biSystemMenu);
  SetFont(DialogFont());
  SetPosition(poScreenCenter);
  // Opens with the focus on the first control of the shown page, and gets it back after
  // the font and file dialogs.
  SetDialogFocus(true);
  // Client area 399 by 553: the page control covers heights 0 to 514, and the OK button at 522
  // with height 25 ends at 547, leaving 6 pixels below it and 8 to its right (316 + 75 = 391).
  SetClientSize(399, 553);
  SetConstraints(407, 580);

  // Anchored on all four sides, the pages take up whatever the window grows by, while the OK
  // button moves with the bottom-right corner.
  Place(PageControl, 0, 0, 399, 514);
  PageControl.SetAnchors(akLeft | akTop | akRight | akBottom);
  PageControl.SetTabStop(true);
  TabSheetBooks.SetCaption("Books");
  TabSheetGeneralOptions.SetCaption("General Options");
  TabSheetInternal.SetCaption("Internal");
  // The hidden page holds the settings kept in controls: the first-use box, the disabled-book memo
  // and the skin path.
  TabSheetInternal.SetTabVisible(false);

  ButtonOk.SetCaption("OK");
  Place(ButtonOk, 316, 522, 75, 25);
  ButtonOk.SetAnchors(akRight | akBottom);
  ButtonOk.SetTabStop(true);
  // The standard OK button: Enter presses it, and so does Esc (there is no cancel).
  ButtonOk.SetDefault(true);
  ButtonOk.SetCancel(true);

  // ---- Page "Books" ----------------------------------------------------------------
  Text(Label1, "Books Available (check one or more; right-click for actions):", 8, 6, 372);
  // The book list stretches with the window; the label and information pane under it are anchored
  // to the bottom, so they keep their distance from the lower edge.
  Place(CheckListBoxBooks, 6, 22, 380, 313);
  CheckListBoxBooks.SetAnchors(akLeft | akTop | akRight | akBottom);
  // Right-clicking the list opens the book menu whose items are captioned and bound further down.
  CheckListBoxBooks.SetPopupMenu(&PopupMenuBooks);
  CheckListBoxBooks.SetTabStop(true);
  Text(Label3, "Select book for more info (right-click for options)", 6, 341, 380);
  Label3.SetAlignment(1);
  Label3.SetAnchors(akLeft | akRight | akBottom);
  Place(RichEditBookInfo, 6, 358, 380, 120);
  RichEditBookInfo.SetAnchors(akLeft | akRight | akBottom);
  // Read-only, because CheckListBoxBooksClick rewrites the whole pane from the selected book each
  // time.
  RichEditBookInfo.SetReadOnly(true);
  RichEditBookInfo.SetScrollBars(ssVertical);

  // ---- Page "General Options" --------------------------------------------------------
  GroupBox3.SetCaption(" Window Appearance ");
  Place(GroupBox3, 6, 8, 380, 99);
  // Clicking it reskins at once through SkinOptionChange, not when the dialog closes.
  Check(CheckBoxUseSkin, "Use a visual appearance skin instead of default windows look:", 10, 18, 360);
  Text(Label5, "Skin:", 28, 45, 30);
  Field(ComboBoxSkinList, 62, 41, 220, 21);
  ButtonFont.SetCaption("Configure Display Font");
  Field(ButtonFont, 10, 68, 150, 23);

  CheckBoxSoundOnPopUp.SetCaption("Play sound on pop-up");
  Place(CheckBoxSoundOnPopUp, 6, 113, 380, 47);
  Field(EditSoundFile, 10, 18, 300, 21);
  Place(ButtonBrowseSoundFile, 318, 17, 22, 22);
  ButtonBrowseSoundFile.SetHint("Select the sound file");
  Place(SpeedButtonPlay, 344, 17, 22, 22);
  SpeedButtonPlay.SetHint("Play the sound");

  GroupBox1.SetCaption("Triggers ");
  Place(GroupBox1, 6, 168, 211, 194);
  Check(CheckBoxStartWithWindows, "Start with Windows", 8, 16, 195);
  Check(CheckBoxCheckUpdates, "Check for updates at startup", 8, 37, 195);
  Check(CheckBoxHotkeyToggles, "Hotkey Also Hides Display", 8, 58, 195);
  Check(CheckBoxPopupFocus, "Popup gets Active Focus", 8, 79, 195);
  Check(CheckBoxAutoPopup, "Auto PopUp Timer Every", 8, 100, 140);
  Field(acNumberEditPopUpMinutes, 150, 98, 32, 21);
  Text(Label6, "min", 186, 102, 22);
  // Indented under the auto pop-up box because CheckBoxAutoPopupClick enables it only while that
  // box is ticked.
  Check(CheckBoxOnTheHour, "On the Hour", 24, 121, 170);
  CheckBoxOnTheHour.SetHint("Insures the pop ups occur on the hour (useful for tracking time)");
  Check(CheckBoxAutoHide, "Auto Hide After", 8, 142, 100);
  Field(acNumberEditAutoHideTime, 110, 140, 34, 21);
  Text(Label9, "Seconds", 148, 144, 56);
  Check(CheckBoxShowQuoteOnStart, "Show quote on startup", 8, 163, 195);
  CheckBoxShowQuoteOnStart.SetHint("Shows a quote when program first launches");

  GroupBox4.SetCaption("Hotkeys ");
  Place(GroupBox4, 223, 168, 163, 99);
  Text(Label2, "Popup Quote :", 8, 16, 145);
  Field(HotKeyTrigger, 8, 31, 145, 21);
  Text(Label8, "Rand Quote Paste:", 8, 56, 145);
  Field(HotKeyTriggerRandQuote, 8, 71, 145, 21);

  RadioGroupDateTime.SetCaption(" Date + Time Display");
  Place(RadioGroupDateTime, 223, 272, 163, 66);

  RadioGroupWindowPosition.SetCaption(" Window Position ");
  Place(RadioGroupWindowPosition, 6, 369, 128, 116);

  GroupBox2.SetCaption(" Window Size ");
  Place(GroupBox2, 140, 369, 246, 116);
  Text(Label4, "Max Width", 8, 16, 60);
  Field(acNumberEditMaxWidth, 8, 31, 60, 21);
  Text(Label7, "Max Height", 76, 16, 60);
  Field(acNumberEditMaxHeight, 76, 31, 60, 21);
  Check(CheckBoxExpandWindow, "Expand Window to Fit", 8, 57, 136);
  Check(CheckBoxShrinkFonts, "Shrink Font to Fit", 8, 76, 136);
  Check(CheckBoxPreferWideWindow, "Prefer Wide Window", 8, 95, 136);
  Check(CheckBoxForceMonitor, "Force Monitor #", 146, 16, 96);
  Field(acNumberEditMonitorId, 162, 35, 34, 21);

  // ---- The page that is never shown ---------------------------------------------------
  Check(CheckBoxFirstUse, "firstust", 8, 8, 97);
  CheckBoxFirstUse.SetVisible(false);
  // StoreDisabledBooks writes the unticked book names here, one per line, when the dialog closes
  // or the books are rescanned.
  Place(MemoDisabledBooks, 8, 32, 185, 89);
  MemoDisabledBooks.SetVisible(false);
  MemoDisabledBooks.SetEnabled(false);
  MemoDisabledBooks.SetWordWrap(false);
  // Holds the chosen skin's full path; SkinFileName returns it and FillSkinList looks it up to
  // select the matching row.
  Place(EditSkinFileName, 8, 128, 185, 21);

  // ---- Dialogs and the book menu ------------------------------------------------------
  OpenDialog1.SetDefaultExt(".wav");
  OpenDialog1.SetFilter("Wav Files (*.wav)|*.wav|All Files (*.*)|*.*");
  OpenDialog1.SetTitle("Select the WAV sound file to use..");
  SaveDialogExport.SetDefaultExt(".txt");
  SaveDialogExport.SetFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  // With the overwrite prompt, ExportBook only reaches the export after the user has confirmed
  // replacing an existing file.
  SaveDialogExport.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  SaveDialogExport.SetTitle("Save Exported Items As..");

  // Without a main form the book menu has no image list, and its items show no pictures.
  if (MainForm) PopupMenuBooks.SetImages(&MainForm->ImageListMenus);
  Item(EditThisBookItem, "&Edit This Book", ORVANE_MENUIMG_EDIT);
  Item(VisitWebpageforBookItem, "Visit Webpage for Book", ORVANE_MENUIMG_WEBPAGE);
  Item(N1, "-");
  Item(ExportthisBookInAnotherFormat1, "E&xport this Book", ORVANE_MENUIMG_EXPORT);
  Item(MenuItemExportMultilinePercents, "&Multiline entries separated by % (Fortune)", ORVANE_MENUIMG_EXPORT);
  Item(MenuItemExportSingleLines, "&Single line entires with embedded \\n", ORVANE_MENUIMG_EXPORT);
  Item(N2, "-");
  Item(RescanBookDirectoryItem, "&Rescan Book Directory", ORVANE_MENUIMG_RESCAN);

  // ---- Event bindings -------------------------------------------------------------------
  OnCreate = [this](TComponent*) {
    RichEditBookInfo.SetText("Info about Selected Book");
    // The pictures are made with the dialog's window, not at start-up.
    ButtonBrowseSoundFile.SetIcon(MenuImageIcon(ORVANE_MENUIMG_OPEN));
    SpeedButtonPlay.SetIcon(MenuImageIcon(ORVANE_MENUIMG_PLAY));
  };
  OnShow = [this](TComponent* s) { FormShow(s); };
  OnClose = [this](TComponent* s, TCloseAction& action) { FormClose(s, action); };
  ButtonOk.OnClick = [this](TComponent* s) { ButtonOkClick(s); };
  ButtonFont.OnClick = [this](TComponent* s) { ButtonFontClick(s); };
  CheckListBoxBooks.OnClick = [this](TComponent* s) { CheckListBoxBooksClick(s); };
  CheckListBoxBooks.OnClickCheck = [this](TComponent* s) { CheckListBoxBooksClickCheck(s); };
  // All three boxes share one handler, which only updates whether On the Hour can be ticked.
  for (TCheckBox* box : {&CheckBoxAutoPopup, &CheckBoxAutoHide, &CheckBoxForceMonitor})
    box->OnClick = [this](TComponent* s) { CheckBoxAutoPopupClick(s); };
  // Both boxes are bound to a handler that does nothing.
  for (TCheckBox* box : {&CheckBoxOnTheHour, &CheckBoxShowQuoteOnStart})
    box->OnClick = [this](TComponent* s) { CheckBoxOnTheHourClick(s); };
  CheckBoxUseSkin.OnClick = [this](TComponent* s) { SkinOptionChange(s); };
  ComboBoxSkinList.OnChange = [this](TComponent* s) { ComboBoxSkinListChange(s); };
  ButtonBrowseSoundFile.OnClick = [this](TComponent* s) { ButtonBrowseSoundFileClick(s); };
  SpeedButtonPlay.OnClick = [this](TComponent* s) { SpeedButtonPlayClick(s); };
  EditThisBookItem.OnClick = [this](TComponent* s) { EditThisBookItemClick(s); };
  VisitWebpageforBookItem.OnClick = [this](TComponent* s) { VisitWebpageforBookItemClick(s); };
  MenuItemExportMultilinePercents.OnClick = [this](TComponent* s) { MenuItemExportMultilinePercentsClick(s); };
  MenuItemExportSingleLines.OnClick = [this](TComponent* s) { MenuItemExportSingleLinesClick(s); };
  RescanBookDirectoryItem.OnClick = [this](TComponent* s) { RescanBookDirectoryItemClick(s); };
}

// Each showing refills the skin list, redraws the information pane for whatever row is selected
// (clearing it when none is) and brings On the Hour in line with the auto pop-up box.
void TOptionsForm::FormShow(TComponent*) {
  FillSkinList();
  CheckListBoxBooksClick(nullptr);
  CheckBoxAutoPopupClick(nullptr);
}

// Runs for every way of closing (OK, close box, system menu, Alt+F4): there is no
// cancel, every change is kept.
void TOptionsForm::FormClose(TComponent*, TCloseAction&) {
  // The ticks are written to the memo before ApplyOptions runs, so the memo matches the list by
  // then.
  StoreDisabledBooks();
  if (MainForm) MainForm->ApplyOptions(false);
}

void TOptionsForm::ButtonOkClick(TComponent*) { Close(); }

void TOptionsForm::ButtonFontClick(TComponent*) { RunFontDialog(FontDialog, Handle()); }

// Only enables or disables On the Hour; its ticked state is left as it is, so untick and tick
// again of Auto PopUp restores it.
void TOptionsForm::CheckBoxAutoPopupClick(TComponent*) { CheckBoxOnTheHour.SetEnabled(CheckBoxAutoPopup.Checked()); }

void TOptionsForm::CheckBoxOnTheHourClick(TComponent*) {}

void TOptionsForm::SkinOptionChange(TComponent*) { ApplySkinNow(); }

void ApplySkinNow() {
  // Does nothing once the application is ending, so no skin is loaded while the program closes.
  if (MainForm && !Application.Ending()) MainForm->ApplySkin();
}

namespace {

// Without a main form this is empty, and the Skins and Sounds paths built from it become relative.
std::string ProgramFolderOf() { return MainForm ? MainForm->ProgramFolder : std::string(); }

}  // namespace

void TOptionsForm::FillSkinList() {
  // While set, ComboBoxSkinListChange returns at once, so any change the combo box reports during
  // the refill does nothing.
  FillingSkinList = true;
  const std::string skinsFolder = ProgramFolderOf() + "Skins\\";
  SkinManager.ClearEntries();
  SkinManager.SetFilePattern("*.skn", false, true);
  SkinManager.SetScanFolder(skinsFolder);
  SkinManager.ScanFolders(true);

  TStringList names;
  // A missing entry still adds an empty row, so row i of the combo box stays entry i, which
  // ComboBoxSkinListChange relies on.
  for (ConfigEntry* entry : SkinManager.entries) names.Add(entry ? entry->GetName() : std::string());
  ComboBoxSkinList.SetItems(names);

  const std::string current = EditSkinFileName.Text();
  int index = SkinManager.FindEntryIndexByPath(current);
  // The stored text may be a full path or a bare name: "Blue" is looked up as the Skins folder
  // plus "Blue.skn".
  if (index == -1) index = SkinManager.FindEntryIndexByPath(skinsFolder + current + ".skn");
  // When neither form matches, no row is selected here, and the stored text is left as it was.
  if (index >= 0 && index < ComboBoxSkinList.Items().Count()) ComboBoxSkinList.SetItemIndex(index);
  FillingSkinList = false;
  // Called with no sender: replaces the stored text with the selected entry's full path, so "Blue"
  // becomes the path of Blue.skn, without reskinning.
  ComboBoxSkinListChange(nullptr);
}

void TOptionsForm::ComboBoxSkinListChange(TComponent* sender) {
  // A choice the list hands back once the program is ending (its drop-down closed by the
  // exit) is dropped, as every dialog's answer is then.
  if (FillingSkinList || (sender && Application.Ending())) return;
  const int index = ComboBoxSkinList.ItemIndex();
  // ItemIndex is -1 when no row is selected; then the stored skin path is kept.
  if (index < 0 || index >= static_cast<int>(SkinManager.entries.size())) return;
  ConfigEntry* entry = SkinManager.entries[static_cast<size_t>(index)];
  if (!entry) return;
  EditSkinFileName.SetText(entry->GetPath());
  // Only the user's choice reskins at once; filling the list does not.
  if (sender) ApplySkinNow();
}

std::string TOptionsForm::SkinFileName() { return EditSkinFileName.Text(); }

std::string TOptionsForm::SoundFilePath() {
  const std::string text = EditSoundFile.Text();
  // A bare name (no folder part) means the program's "Sounds" folder.
  if (text.find_last_of("\\:") == std::string::npos) return ProgramFolderOf() + "Sounds\\" + text;
  return text;
}

void TOptionsForm::ButtonBrowseSoundFileClick(TComponent*) {
  // The dialog starts in the Sounds folder with the current text filled in; the text changes only
  // when the dialog is confirmed.
  OpenDialog1.SetInitialDir(ProgramFolderOf() + "Sounds");
  OpenDialog1.SetFileName(EditSoundFile.Text());
  if (RunFileDialog(OpenDialog1, Handle())) EditSoundFile.SetText(OpenDialog1.FileName());
}

void TOptionsForm::SpeedButtonPlayClick(TComponent*) {
  if (!MainForm) return;
  // A file that cannot be read is reported by the player, which keeps and plays its
  // previous sound.
  MainForm->acWavPlayer1.WaveSound.Upload(SoundFilePath());
  MainForm->acWavPlayer1.Play();
}
