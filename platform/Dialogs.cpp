/*
 * Runs the system font dialog and file open/save dialogs for the component classes. Each Execute
 * fills the common-dialog structure from the stored properties and calls SystemChooseFont,
 * SystemGetOpenFileName or SystemGetSaveFileName. The choice is written back only when that call
 * succeeds. TOpenDialog and TSaveDialog share Run, which differs only in the system call it makes.
 */
#include "platform/Dialogs.h"

#include <commdlg.h>
#include <vector>

#include "platform/SystemDlls.h"

TFontDialog::TFontDialog(TComponent* owner, const std::string& name) : TComponent(owner, name) {}

bool TFontDialog::Execute(HWND owner) {
    // The dialog opens on the current font because of CF_INITTOLOGFONTSTRUCT, and it writes the
    // choice back into lf.
    LOGFONTA lf = font_.ToLogFont();
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = ColorToRGB(font_.Color());
    if (!SystemChooseFont(&cf)) return false;
    font_.FromLogFont(lf);
    font_.SetColor(static_cast<TColor>(cf.rgbColors));
    return true;
}

// Example: "Text|*.txt|All|*.*" becomes "Text\0*.txt\0All\0*.*\0\0". The two pushed zeros end the
// last pattern and then the list.
std::string DialogFilterString(const std::string& filter) {
    std::string out = filter;
    for (char& c : out)
        if (c == '|') c = '\0';
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

TOpenDialog::TOpenDialog(TComponent* owner, const std::string& name) : TComponent(owner, name) {}

bool TOpenDialog::Execute(HWND owner) { return Run(owner, false); }

bool TOpenDialog::Run(HWND owner, bool save) {
    // lstrcpynA cuts a longer fileName_ to fit and always leaves the buffer zero-terminated.
    std::vector<char> file(MAX_PATH * 4, '\0');
    lstrcpynA(file.data(), fileName_.c_str(), static_cast<int>(file.size()));
    std::string filter = DialogFilterString(filter_);
    std::string ext = defaultExt_;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    // filter and ext are locals that live until the dialog returns, so their c_str pointers stay
    // valid for the call.
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER;
    if (options_ & ofOverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (options_ & ofHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (options_ & ofEnableSizing) ofn.Flags |= OFN_ENABLESIZING;
    if (options_ & ofFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (options_ & ofPathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (options_ & ofNoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
    BOOL ok = save ? SystemGetSaveFileName(&ofn) : SystemGetOpenFileName(&ofn);
    // On cancel or failure, fileName_ keeps its old value.
    if (!ok) return false;
    fileName_ = file.data();
    return true;
}

TSaveDialog::TSaveDialog(TComponent* owner, const std::string& name) : TOpenDialog(owner, name) {}

bool TSaveDialog::Execute(HWND owner) { return Run(owner, true); }
