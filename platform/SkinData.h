// Skins: colours and a font for every window of the program, loaded from a
// ".skn" file and switched on and off as a whole.
//
// The ".skn" format (text in the encoding the file declares, as every hand-made
// text is read; one "key=value" a line, lines ending in CR LF, LF or CR;
// case-insensitive keys; a value in double quotes is taken without them; lines
// starting with ';' or '#' are comments, so is what follows ';' after a value (after
// its closing quote) or ';' or '#' after a section header; unknown sections and keys
// are ignored):
//
//   [Skin]
//   Name=Longhorn
//   [Colors]                  ; #RRGGBB or R,G,B (0..255 each)
//   Window=#DDE7F3            ; background of windows, dialogs and pages
//   WindowText=#1E3A5F        ; labels, check boxes, radio buttons, group captions
//   Edit=#FFFFFF              ; edits, lists, combo boxes and the quote's background
//                             ; (read-only and disabled edits take Window, as labels do)
//   EditText=#000000          ; text of edits and lists
//   Button=#C4D6EE            ; face of push buttons
//   ButtonText=#10243D        ; text of push buttons
//   [Font]
//   Name=Segoe UI             ; face of the controls' text (not the quote's font)
//   Size=9                    ; points
//   Bold=0                    ; 1 for bold
//
// A colour that is missing or unreadable keeps the standard system colour; no
// font name keeps the controls' own fonts. While a skin is active, each of the
// program's own windows (made from its module; the system's dialogs keep their
// look) is reskinned when it is shown: its background, the WM_CTLCOLOR* answers of
// every container window, push buttons (custom draw, pictures included), the
// background of rich edits, and the font of the controls that use the window's
// common font (a control with a font of its own, such as a link label, keeps it).
// Switching off restores the fonts and colours.
#pragma once

#include <windows.h>

#include <string>

struct TSkin {
  std::string Name;
  // Each colour with a flag saying whether the file set it.
  COLORREF Window = 0, WindowText = 0, Edit = 0, EditText = 0, Button = 0, ButtonText = 0;
  bool HasWindow = false, HasWindowText = false, HasEdit = false, HasEditText = false,
       HasButton = false, HasButtonText = false;
  std::string FontName;  // empty: controls keep their fonts
  int FontSize = 0;      // points; 0 or less: 9
  bool FontBold = false;
};

// "#RRGGBB" or "R,G,B"; false (out unchanged) when it is neither.
bool ParseSkinColor(const std::string& text, COLORREF& color);
// Reads the (decoded) text of a ".skn" file. True when it held at least one known setting.
bool ParseSkinText(const std::string& text, TSkin& skin);

class TSkinData {
public:
  TSkinData() = default;
  ~TSkinData();
  TSkinData(const TSkinData&) = delete;
  TSkinData& operator=(const TSkinData&) = delete;

  // Loads the skin file (reskinning at once when active). False when the file
  // cannot be read or holds no setting; the previous skin then stays.
  bool SetSkinFile(const std::string& path);
  const std::string& SkinFile() const { return skinFile_; }
  const TSkin& Skin() const { return skin_; }
  bool Loaded() const { return loaded_; }

  // On: every window of the calling thread takes the skin (now and when shown
  // later). Off: the standard look comes back. Only one skin is active at a time.
  void SetActive(bool active);
  bool Active() const { return active_; }

  // Reskins one window and its children now (done by itself for shown windows).
  void Attach(HWND window);

  // The colour a window of the skin uses (the system colour when the skin has none).
  COLORREF WindowColor() const;
  COLORREF WindowTextColor() const;
  COLORREF EditColor() const;
  COLORREF EditTextColor() const;
  COLORREF ButtonColor() const;
  COLORREF ButtonTextColor() const;

private:
  friend struct SkinEngine;
  void MakeResources();
  void FreeResources();
  void DetachAll();

  std::string skinFile_;
  TSkin skin_;
  bool loaded_ = false;
  bool active_ = false;
  HBRUSH windowBrush_ = nullptr;
  HBRUSH editBrush_ = nullptr;
  HBRUSH buttonBrush_ = nullptr;
  HFONT font_ = nullptr;
};
