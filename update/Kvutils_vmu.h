// The update check: the updater's redirect file and launch, the update-info
// file, the built-in check and its report dialog.
#pragma once

#include <windows.h>

#include <string>

// ---- Updater redirect file and launch --------------------------------------

// Writes "<common app data>\Veldmark\DoRevazod\RedirectFiles\<name>.vmupdateredirect"
// holding `folder` without its trailing separator. True when fully written.
bool KV_WriteUpdaterRedirectFile(std::string name, std::string folder);
// Starts the updater program when one is installed, else runs the built-in
// check. True when the updater was started.
bool KV_RunUpdateCheck(std::string name, HWND owner, std::string folder, std::string hint,
                       std::string switches, std::string caption, bool forceBuiltIn);
// Full path of "VmUppdater.exe", else of "dorevazod.exe"; empty when neither exists.
std::string KV_FindUpdaterExe(std::string folder, std::string hint);
// Full path of the updater under this exe name (hint, installed location,
// program folder); empty when none of them is an existing file.
std::string KV_FindUpdaterExeNamed(std::string folder, std::string hint, std::string exeName);

// ---- Update-info file (*.vmupdate in the program folder) --------------------

bool KV_ReadUpdateInfo(std::string folder, std::string* webPage, std::string* version,
                       std::string* versionFileUrl);
std::string KV_FindUpdateInfoFile(std::string folder);
// The last WebPage, VersionFileRemote and Version values of the file; true when
// it held a WebPage value.
bool KV_ParseUpdateInfoFile(std::string path, std::string* webPage, std::string* version,
                            std::string* versionFileUrl);

// ---- Built-in check ---------------------------------------------------------

// Reads the update-info file, checks the web and reports (nothing, a message
// box or the update dialog) as the switches and caption ask.
void KV_BuiltInUpdateCheck(std::string name, HWND owner, std::string programFolder,
                           std::string caption, std::string switches);
// Every LF becomes CR LF (so CR LF becomes CR CR LF).
std::string KV_ToCrLf(std::string text);

// ---- Update dialog (dialog resource 101, see update/UpdateDialog.rc) ---------

// The texts of the dialog; each KV_ShowUpdateDialog call replaces all six.
extern std::string dlgTitle;
extern std::string dlgMessage;
extern std::string dlgBody;
extern std::string dlgWebPageUrl;
extern std::string dlgUpdaterPageUrl;
extern std::string dlgAltWebPageUrl;

// Runs the update dialog modally (no owner) and returns when it is closed.
void KV_ShowUpdateDialog(std::string webPageUrl, std::string updaterPageUrl,
                         std::string altWebPageUrl, std::string title, std::string message,
                         std::string body);
INT_PTR CALLBACK UpdateDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Seams for tests ---------------------------------------------------------

// How the update code opens pages and programs and shows its message box.
// Null (the default) means ShellExecuteA and MessageBoxA.
using KV_ShellExecuteFn = HINSTANCE (*)(HWND owner, const char* verb, const char* file,
                                        const char* parameters, const char* directory,
                                        int show);
using KV_MessageBoxFn = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void KV_SetUpdateShellExecute(KV_ShellExecuteFn fn);
void KV_SetUpdateMessageBox(KV_MessageBoxFn fn);
// Asked by the built-in check just before it shows its result (message box or
// dialog), and before anything is opened or started (a page of the dialog's
// buttons, the updater program): false keeps the result unshown and opens or
// starts nothing, as when the program is ending. Null (the default) allows all.
using KV_ReportWantedFn = bool (*)();
void KV_SetUpdateReportGate(KV_ReportWantedFn fn);
