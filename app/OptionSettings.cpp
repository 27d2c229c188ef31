/*
 * Builds the table that ties each key of the options form's settings to a getter and a setter over
 * one control, sets every control's default, and gives a saver its window placement callbacks.
 * Each getter turns the control's value into a TrsValue. Each setter parses a stored TrsValue and
 * writes the control only when it is in range; otherwise it returns false and leaves the control
 * as it was. The lambdas hold references to the form's controls and to the font dialog, so the
 * form must outlive the entries that OptionProperties returns.
 */
#include "app/OptionSettings.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "kvutils/Kvutils_win_mini.h"
#include "platform/Application.h"
#include "platform/Forms.h"

namespace {

using Getter = std::function<bool(TrsValue&)>;
using Setter = std::function<bool(const TrsValue&)>;

TrsProperty Entry(const char* path, Getter get, Setter set) { return {path, std::move(get), std::move(set)}; }

// Names no control: never read, removed from the file on save.
TrsProperty Dead(const char* path) { return {path, nullptr, nullptr}; }

// A check box or a check group box: "True" or "False".
template <class Box>
TrsProperty Check(const char* path, Box& box) {
  // What the setter accepts as a Boolean is whatever ToBool parses; the getter always writes
  // "True" or "False".
  return Entry(
      path,
      [&box](TrsValue& v) {
        v = TrsValue::FromString(box.Checked() ? "True" : "False");
        return true;
      },
      [&box](const TrsValue& v) {
        bool b = false;
        if (!v.ToBool(b)) return false;
        box.SetChecked(b);
        return true;
      });
}

// Number edits hold an unsigned 32-bit value, stored as a signed 32-bit integer.
TrsProperty Number(const char* path, TacNumberEdit& edit) {
  return Entry(
      path,
      [&edit](TrsValue& v) {
        // The cast keeps the bit pattern, so a value of 4294967295 is written as -1.
        v = TrsValue::FromInt(static_cast<std::int32_t>(edit.Value()));
        return true;
      },
      [&edit](const TrsValue& v) {
        long long n = 0;
        // Both forms of a large value are accepted on load. For example, -1 and 4294967295 both
        // become 4294967295 after the cast to uint32_t. Anything below INT_MIN or above UINT32_MAX
        // is refused.
        if (!v.ToInteger(n) || n < INT_MIN || n > static_cast<long long>(UINT32_MAX)) return false;
        edit.SetValue(static_cast<std::uint32_t>(n));
        return true;
      });
}

TrsProperty HotKey(const char* path, THotKey& hotKey) {
  return Entry(
      path,
      [&hotKey](TrsValue& v) {
        v = TrsValue::FromInt(hotKey.HotKey());
        return true;
      },
      [&hotKey](const TrsValue& v) {
        long long n = 0;
        // A shortcut is a 16-bit value, so a stored number outside 0..65535 is refused rather than
        // truncated.
        if (!v.ToInteger(n) || n < 0 || n > 0xFFFF) return false;
        hotKey.SetHotKey(static_cast<TShortCut>(n));
        return true;
      });
}

TrsProperty Radio(const char* path, TRadioGroup& group) {
  return Entry(
      path,
      [&group](TrsValue& v) {
        v = TrsValue::FromInt(group.ItemIndex());
        return true;
      },
      [&group](const TrsValue& v) {
        long long n = 0;
        // Any index is taken as stored: placement and date line say what any other index does.
        if (!v.ToInteger(n) || n < INT_MIN || n > INT_MAX) return false;
        group.SetItemIndex(static_cast<int>(n));
        return true;
      });
}

// A text stored as it is; any text is taken.
TrsProperty Text(const char* path, std::function<std::string()> get,
                 std::function<void(const std::string&)> set) {
  return Entry(
      path,
      [get](TrsValue& v) {
        v = TrsValue::FromString(get());
        return true;
      },
      [set](const TrsValue& v) {
        set(v.ToText());
        return true;
      });
}

std::wstring ProgramFolderWide() { return KV_WideFromAnsi(MainForm ? MainForm->ProgramFolder : std::string()); }

// A file named by an edit's text. A name read from a Unicode settings file with
// characters the code page lacks leads to the first of `candidates` (the places
// the program looks for it) that exists, by the short (8.3) name of each name in
// it that the code page cannot hold; one that exists without such a name cannot be
// used, and the user hears of it. A file that is nowhere keeps the text as read.
TrsProperty FileText(const char* path, TEdit& edit, TOptionsForm& f,
                     std::vector<std::wstring> (*candidates)(const std::wstring& name)) {
  return Entry(
      path,
      [&edit](TrsValue& v) {
        v = TrsValue::FromString(edit.Text());
        return true;
      },
      [&edit, &f, candidates](const TrsValue& v) {
        edit.SetText(v.ToText());
        // With no wide text, the edit keeps the text as read and no file is looked for.
        if (v.wide.empty()) return true;
        // The first candidate that exists ends the search, whether or not it has an ANSI path.
        // Later candidates are not tried.
        for (const std::wstring& candidate : candidates(v.wide)) {
          if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
          std::string ansi;
          if (KV_AnsiPathOf(candidate, ansi)) {
            edit.SetText(ansi);
          } else {
            // The file still exists but cannot be used, so the edit keeps the text as read and the
            // file is only listed here.
            f.UnusableSettingFiles.push_back(ansi);
          }
          break;
        }
        return true;
      });
}

// Where ApplySkin looks for a skin: the name (".skn" added to one without a dot),
// then the program's "Skins" folder.
std::vector<std::wstring> SkinCandidates(const std::wstring& name) {
  // For example, "Longhorn" gives "Longhorn.skn", then ProgramFolder + "Skins\Longhorn.skn". A dot
  // anywhere counts, even one in a folder name, so "my.dir\x" gets no ".skn". Only the part after
  // the last backslash or colon goes into the Skins folder.
  const std::wstring file = name.find(L'.') == std::wstring::npos ? name + L".skn" : name;
  const size_t cut = file.find_last_of(L"\\:");
  return {file, ProgramFolderWide() + L"Skins\\" + (cut == std::wstring::npos ? file : file.substr(cut + 1))};
}

// Where a sound is: a bare name is in the program's "Sounds" folder.
std::vector<std::wstring> SoundCandidates(const std::wstring& name) {
  // A name with no backslash or colon gets one candidate, e.g. "notifyquiet.wav" gives
  // ProgramFolder + "Sounds\notifyquiet.wav". The bare name on its own is never tried.
  if (name.find_last_of(L"\\:") == std::wstring::npos) return {ProgramFolderWide() + L"Sounds\\" + name};
  return {name};
}

// The font dialog's font changes through a copy, written back whole.
template <class Change>
void ChangeFont(TFontDialog& dialog, Change change) {
  TFont font = dialog.Font();
  change(font);
  dialog.SetFont(font);
}

// One attribute of the font dialog's font: read from a copy, written back whole.
TrsProperty FontInt(const char* path, TFontDialog& dialog, int (TFont::*get)() const,
                    void (TFont::*set)(int), long long low, long long high) {
  return Entry(
      path,
      [&dialog, get](TrsValue& v) {
        v = TrsValue::FromInt((dialog.Font().*get)());
        return true;
      },
      [&dialog, set, low, high](const TrsValue& v) {
        long long n = 0;
        // The bounds come from the caller. Charset takes 0..255, Height and Size take
        // -10000..10000, and Color takes any int.
        if (!v.ToInteger(n) || n < low || n > high) return false;
        ChangeFont(dialog, [&](TFont& font) { (font.*set)(static_cast<int>(n)); });
        return true;
      });
}

}  // namespace

// Each key is bound to its control; the getters and setters reach the controls through references
// to the form.
std::vector<TrsProperty> OptionProperties(TOptionsForm& f) {
  TFontDialog& fd = f.FontDialog;
  std::vector<TrsProperty> p;
  p.push_back(Number("acNumberEditPopUpMinutes.Value", f.acNumberEditPopUpMinutes));
  p.push_back(HotKey("HotKeyTrigger.HotKey", f.HotKeyTrigger));
  p.push_back(Check("CheckBoxAutoPopup.Checked", f.CheckBoxAutoPopup));
  p.push_back(Radio("RadioGroupWindowPosition.ItemIndex", f.RadioGroupWindowPosition));
  p.push_back(FontInt("FontDialog.Font.Charset", fd, &TFont::Charset, &TFont::SetCharset, 0, 255));
  p.push_back(FontInt("FontDialog.Font.Color", fd, &TFont::Color, &TFont::SetColor, INT_MIN, INT_MAX));
  p.push_back(FontInt("FontDialog.Font.Height", fd, &TFont::Height, &TFont::SetHeight, -10000, 10000));
  p.push_back(Text(
      "FontDialog.Font.Name", [&fd] { return fd.Font().Name(); },
      [&fd](const std::string& name) { ChangeFont(fd, [&](TFont& font) { font.SetName(name); }); }));
  p.push_back(Entry(
      "FontDialog.Font.Pitch",
      [&fd](TrsValue& v) {
        v = TrsValue::FromString(FontPitchName(fd.Font().Pitch()));
        return true;
      },
      [&fd](const TrsValue& v) {
        TFontPitch pitch = fpDefault;
        long long n = 0;
        // An integer pitch is accepted only within fpDefault..fpFixed. Any other kind is read as a
        // name through FontPitchFromName.
        if (v.kind == TrsValue::Integer) {
          if (!v.ToInteger(n) || n < fpDefault || n > fpFixed) return false;
          pitch = static_cast<TFontPitch>(n);
        } else if (!FontPitchFromName(v.ToText(), pitch)) {
          return false;
        }
        ChangeFont(fd, [&](TFont& font) { font.SetPitch(pitch); });
        return true;
      }));
  // Applied after Height, so it wins when both are stored.
  p.push_back(FontInt("FontDialog.Font.Size", fd, &TFont::Size, &TFont::SetSize, -10000, 10000));
  p.push_back(Entry(
      "FontDialog.Font.Style",
      [&fd](TrsValue& v) {
        v = TrsValue::FromString(FontStylesText(fd.Font().Style()));
        return true;
      },
      [&fd](const TrsValue& v) {
        TFontStyles styles = 0;
        long long n = 0;
        if (v.kind == TrsValue::Integer) {
          // An integer style is taken as the set's bits and accepted only from 0 through 15. Text
          // goes through FontStylesFromText.
          if (!v.ToInteger(n) || n < 0 || n > 15) return false;
          styles = static_cast<TFontStyles>(n);
        } else if (!FontStylesFromText(v.ToText(), styles)) {
          return false;
        }
        ChangeFont(fd, [&](TFont& font) { font.SetStyle(styles); });
        return true;
      }));
  p.push_back(Check("CheckBoxStartWithWindows.Checked", f.CheckBoxStartWithWindows));
  p.push_back(Text(
      "MemoDisabledBooks.Lines", [&f] { return f.MemoDisabledBooks.Text(); },
      [&f](const std::string& text) { f.MemoDisabledBooks.SetText(text); }));
  p.push_back(Check("CheckBoxSoundOnPopUp.Checked", f.CheckBoxSoundOnPopUp));
  p.push_back(Check("CheckBoxExpandWindow.Checked", f.CheckBoxExpandWindow));
  p.push_back(Check("CheckBoxShrinkFonts.Checked", f.CheckBoxShrinkFonts));
  p.push_back(Check("CheckBoxHotkeyToggles.Checked", f.CheckBoxHotkeyToggles));
  p.push_back(Number("acNumberEditMaxHeight.Value", f.acNumberEditMaxHeight));
  p.push_back(Number("acNumberEditMaxWidth.Value", f.acNumberEditMaxWidth));
  p.push_back(Check("CheckBoxFirstUse.Checked", f.CheckBoxFirstUse));
  p.push_back(FileText("EditSkinFileName.Text", f.EditSkinFileName, f, SkinCandidates));
  // The key is dropped from the file on the next save.
  p.push_back(Dead("CheckBoxShowDateTime.Checked"));
  p.push_back(Entry(
      "PageControl.ActivePage",
      [&f](TrsValue& v) {
        v = TrsValue::FromString(f.PageControl.ActivePageName());
        return true;
      },
      [&f](const TrsValue& v) { return f.PageControl.SetActivePageByName(v.ToText()); }));
  p.push_back(Check("CheckBoxOnTheHour.Checked", f.CheckBoxOnTheHour));
  p.push_back(Radio("RadioGroupDateTime.ItemIndex", f.RadioGroupDateTime));
  p.push_back(Check("CheckBoxPreferWideWindow.Checked", f.CheckBoxPreferWideWindow));
  p.push_back(HotKey("HotKeyTriggerRandQuote.HotKey", f.HotKeyTriggerRandQuote));
  p.push_back(Text(
      "SaveDialogExport.InitialDir", [&f] { return f.SaveDialogExport.InitialDir(); },
      [&f](const std::string& folder) { f.SaveDialogExport.SetInitialDir(folder); }));
  p.push_back(Check("CheckBoxPopupFocus.Checked", f.CheckBoxPopupFocus));
  p.push_back(Number("acNumberEditAutoHideTime.Value", f.acNumberEditAutoHideTime));
  p.push_back(Check("CheckBoxAutoHide.Checked", f.CheckBoxAutoHide));
  p.push_back(Number("acNumberEditMonitorId.Value", f.acNumberEditMonitorId));
  p.push_back(Check("CheckBoxForceMonitor.Checked", f.CheckBoxForceMonitor));
  p.push_back(Check("CheckBoxCheckUpdates.Checked", f.CheckBoxCheckUpdates));
  p.push_back(Check("CheckBoxUseSkin.Checked", f.CheckBoxUseSkin));
  // No control stands behind this key, so the saver never reads it.
  p.push_back(Dead("EditSkinFile.Text"));
  p.push_back(FileText("EditSoundFile.Text", f.EditSoundFile, f, SoundCandidates));
  p.push_back(Check("CheckBoxShowQuoteOnStart.Checked", f.CheckBoxShowQuoteOnStart));
  return p;
}

void ApplyOptionDefaults(TOptionsForm& f) {
  // The maximum is set before the value on each number edit here, and the monitor number's edit
  // gets 9.
  f.acNumberEditPopUpMinutes.SetMaxValue(0);
  f.acNumberEditPopUpMinutes.SetValue(60);
  f.HotKeyTrigger.SetHotKey(32855);  // Alt+W
  f.CheckBoxAutoPopup.SetChecked(false);
  f.RadioGroupWindowPosition.SetItems({"Center of Screen", "Bottom Right", "Top Right", "Custom"});
  f.RadioGroupWindowPosition.SetItemIndex(1);
  TFont font;
  font.SetName("Arial");
  font.SetHeight(-19);
  font.SetStyle(fsBold);
  font.SetColor(clWindowText);
  font.SetCharset(DEFAULT_CHARSET);
  font.SetPitch(fpDefault);
  f.FontDialog.SetFont(font);
  f.CheckBoxStartWithWindows.SetChecked(true);
  f.MemoDisabledBooks.SetLines(TStringList());
  f.CheckBoxSoundOnPopUp.SetChecked(true);
  f.CheckBoxExpandWindow.SetChecked(true);
  f.CheckBoxShrinkFonts.SetChecked(true);
  f.CheckBoxHotkeyToggles.SetChecked(true);
  f.acNumberEditMaxHeight.SetMaxValue(0);
  f.acNumberEditMaxHeight.SetValue(480);
  f.acNumberEditMaxWidth.SetMaxValue(0);
  f.acNumberEditMaxWidth.SetValue(640);
  f.CheckBoxFirstUse.SetChecked(true);
  // The default skin is a bare name; on load, SkinCandidates turns such a name into "Longhorn.skn"
  // and then a path in the Skins folder.
  f.EditSkinFileName.SetText("Longhorn");
  f.PageControl.SetActivePage(&f.TabSheetGeneralOptions);
  f.CheckBoxOnTheHour.SetChecked(false);
  f.RadioGroupDateTime.SetItems({"Don't show date+time", "Show date+time at top", "Show date+time at bottom"});
  f.RadioGroupDateTime.SetItemIndex(1);
  f.CheckBoxPreferWideWindow.SetChecked(true);
  f.HotKeyTriggerRandQuote.SetHotKey(49239);  // Ctrl+Alt+W
  f.SaveDialogExport.SetInitialDir("");
  f.CheckBoxPopupFocus.SetChecked(false);
  f.acNumberEditAutoHideTime.SetMaxValue(0);
  f.acNumberEditAutoHideTime.SetValue(60);
  f.CheckBoxAutoHide.SetChecked(false);
  f.acNumberEditMonitorId.SetMaxValue(9);
  f.acNumberEditMonitorId.SetValue(0);
  f.CheckBoxForceMonitor.SetChecked(false);
  f.CheckBoxCheckUpdates.SetChecked(true);
  f.CheckBoxUseSkin.SetChecked(false);
  // The default sound is also a bare name, which SoundCandidates looks for in the program's Sounds
  // folder.
  f.EditSoundFile.SetText("notifyquiet.wav");
  f.CheckBoxShowQuoteOnStart.SetChecked(false);
}

void BindFormPlacement(TrsPropSaver& saver, TForm& form, bool applicationMainForm) {
  saver.getPlacement = [&form, applicationMainForm](std::string& text) {
    text = TrsFormatPlacement(form.GetPlacement(), applicationMainForm && Application.Minimized());
    return true;
  };
  // The callback receives exactly ten numbers; checking that count is left to the saver.
  saver.setPlacement = [&form](const int fields[10]) {
    // The current placement is the starting point, so any field that TrsMergePlacement leaves
    // alone keeps the window's present value.
    WINDOWPLACEMENT wp = form.GetPlacement();
    // Without an allocated handle, the form counts as not visible, so no window is queried for a
    // form never shown.
    const bool visible = form.HandleAllocated() && IsWindowVisible(form.Handle());
    TrsMergePlacement(fields, visible, wp);
    // A normal rectangle with left < right means a usable stored place. Only then does a centred
    // form switch to poDesigned, before SetPlacement. Otherwise its centring on showing would
    // override the stored place.
    if (wp.rcNormalPosition.left < wp.rcNormalPosition.right &&
        (form.Position() == poScreenCenter || form.Position() == poDesktopCenter))
      form.SetPosition(poDesigned);  // the stored place holds from now on
    form.SetPlacement(wp);
  };
}
