#pragma once
// Common dialogs: font choice and file open/save.
#include <windows.h>
#include <string>
#include "platform/Component.h"
#include "platform/Graphics.h"

class TFontDialog : public TComponent {
public:
    TFontDialog(TComponent* owner, const std::string& name);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font) { font_ = font; }
    // ChooseFontA (screen fonts, effects: colour, underline, strikeout); true on OK, when
    // Font() then holds the choice.
    bool Execute(HWND owner = nullptr);

private:
    TFont font_;
};

enum TOpenOption : unsigned {
    ofOverwritePrompt = 1, ofHideReadOnly = 2, ofEnableSizing = 4, ofFileMustExist = 8,
    ofPathMustExist = 16, ofNoChangeDir = 32
};
typedef unsigned TOpenOptions;

class TOpenDialog : public TComponent {
public:
    TOpenDialog(TComponent* owner, const std::string& name);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // "Description|pattern|Description|pattern".
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    // ".wav" or "wav": added to a typed name without extension.
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& dir) { initialDir_ = dir; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions options) { options_ = options; }
    // True on OK, when FileName() holds the full path chosen.
    virtual bool Execute(HWND owner = nullptr);

protected:
    bool Run(HWND owner, bool save);
    std::string title_, filter_, defaultExt_, fileName_, initialDir_;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
    TSaveDialog(TComponent* owner, const std::string& name);
    bool Execute(HWND owner = nullptr) override;
};

// "Description|pattern|..." as the double-zero-terminated list OPENFILENAME wants.
std::string DialogFilterString(const std::string& filter);
