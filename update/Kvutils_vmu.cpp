// The updater's redirect file and launch, the update-info file, the built-in
// update check and its report dialog.
#include "update/Kvutils_vmu.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"
#include "kvutils/Kvutils_winvsbcb.h"
#include "update/UpdateDialog.h"
#include "update/Zezariv_ezudevaduda.h"

// Constructed in this order before main, destroyed in the reverse order.
std::string dlgTitle;
std::string dlgMessage;
std::string dlgBody;
std::string dlgWebPageUrl;
std::string dlgUpdaterPageUrl;
std::string dlgAltWebPageUrl;

namespace {

KV_ShellExecuteFn g_shellExecute = nullptr;
KV_MessageBoxFn g_messageBox = nullptr;
KV_ReportWantedFn g_reportWanted = nullptr;

bool ReportWanted() { return g_reportWanted == nullptr || g_reportWanted(); }

// Nothing is opened or started once the program is ending (the gate says no).
HINSTANCE ShellOpen(HWND owner, const char* file, const char* parameters, const char* directory) {
  if (!ReportWanted()) return nullptr;
  if (g_shellExecute != nullptr) {
    return g_shellExecute(owner, "open", file, parameters, directory, SW_SHOWNORMAL);
  }
  return ShellExecuteA(owner, "open", file, parameters, directory, SW_SHOWNORMAL);
}

// A copy: a nested check may replace the dialog texts while the shell works.
// Only a web address that cannot add words to the browser's command line goes.
void OpenPage(HWND dialog, std::string address) {
  const std::string target = KV_WebAddressForShell(address);
  if (!target.empty()) ShellOpen(dialog, target.c_str(), nullptr, nullptr);
}

// The page the program's web-page button opens.
const std::string& WebButtonPage() { return dlgAltWebPageUrl.empty() ? dlgWebPageUrl : dlgAltWebPageUrl; }

// A button is shown only when it has a page and the shell would be handed the
// page's address: a button that opens nothing is not offered.
int ButtonShowState(const std::string& named, const std::string& opened) {
  return named.empty() || KV_WebAddressForShell(opened).empty() ? SW_HIDE : SW_SHOW;
}

void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (g_messageBox != nullptr) {
    g_messageBox(owner, text.c_str(), caption.c_str(), type);
  } else {
    MessageBoxA(owner, text.c_str(), caption.c_str(), type);
  }
}

// "X:\..." or a network path "\\server\...".
bool IsAbsoluteFolder(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
}

// Where a child window sits, in its dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void PlaceChild(HWND child, const RECT& r) {
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Height of one line of an edit control and, when asked, of its whole text
// wrapped as the control wraps it, in pixels.
void MeasureEditText(HWND edit, int* lineHeight, int* textHeight) {
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  *lineHeight = metrics.tmHeight;
  if (textHeight != nullptr) {
    RECT format;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int length = GetWindowTextLengthA(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(edit, &text[0], length + 1);
    RECT r = {0, 0, format.right - format.left, 0};
    DrawTextA(dc, text.c_str(), length, &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    // The control's own wrapping may take a line more than the measurement.
    const int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    *textHeight = std::max<int>(r.bottom - r.top, lines * metrics.tmHeight);
  }
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
}

// The message shows whole: it grows to its text and the body below gives up the
// room (keeping a few lines of its own); a message longer still scrolls.
void FitMessageToText(HWND dialog) {
  HWND message = GetDlgItem(dialog, IDC_KV_MESSAGE);
  HWND label = GetDlgItem(dialog, IDC_KV_WHATSNEW_LABEL);
  HWND body = GetDlgItem(dialog, IDC_KV_BODY);
  if (message == nullptr || label == nullptr || body == nullptr) return;
  int lineHeight = 0;
  int textHeight = 0;
  MeasureEditText(message, &lineHeight, &textHeight);
  RECT format;
  SendMessageA(message, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int extra = textHeight - (format.bottom - format.top);
  if (extra <= 0) return;
  RECT m = ChildRect(dialog, message);
  RECT l = ChildRect(dialog, label);
  RECT b = ChildRect(dialog, body);
  int bodyLine = 0;
  MeasureEditText(body, &bodyLine, nullptr);
  const int spare = std::max(0, static_cast<int>(b.bottom - b.top) - 4 * bodyLine - 4);
  const int grow = std::min(extra, spare);
  m.bottom += grow;
  OffsetRect(&l, 0, grow);
  b.top += grow;
  PlaceChild(message, m);
  PlaceChild(label, l);
  PlaceChild(body, b);
  if (grow == extra) return;
  // An edit control takes its scroll bar only when it is made: make it anew.
  const LONG style = GetWindowLongA(message, GWL_STYLE) | WS_VSCROLL;
  HWND scrolling = CreateWindowExA(
      GetWindowLongA(message, GWL_EXSTYLE), "EDIT", "", static_cast<DWORD>(style), m.left, m.top,
      m.right - m.left, m.bottom - m.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_KV_MESSAGE)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
  if (scrolling == nullptr) return;
  SendMessageA(scrolling, WM_SETFONT, SendMessageA(message, WM_GETFONT, 0, 0), FALSE);
  SetWindowTextA(scrolling, dlgMessage.c_str());
  // The same place in the tab order.
  SetWindowPos(scrolling, message, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(message);
}

const char kUpdaterUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DoRevazod_is1";

}  // namespace

void KV_SetUpdateShellExecute(KV_ShellExecuteFn fn) { g_shellExecute = fn; }
void KV_SetUpdateMessageBox(KV_MessageBoxFn fn) { g_messageBox = fn; }
void KV_SetUpdateReportGate(KV_ReportWantedFn fn) { g_reportWanted = fn; }

// ---- Updater redirect file and launch ----------------------------------------

bool KV_WriteUpdaterRedirectFile(std::string name, std::string folder) {
  std::string dir = "%COMMONAPPDATA%\\Veldmark\\DoRevazod\\";
  KV_LaunchFileReplace_Folders(dir);
  // Without the all-users folder the rest would name a folder relative to
  // wherever the program was started: write nothing then.
  if (!IsAbsoluteFolder(dir)) return false;
  KV_RemoveTrailingSlash(folder);
  const std::string targetFolder = dir + "RedirectFiles\\";
  const std::string file = targetFolder + name + ".vmupdateredirect";
  if (!KV_CreateDirectories(targetFolder)) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  // The updater reads exactly the folder: no line end, no byte-order mark.
  const bool written = std::fputs(folder.c_str(), out) >= 0;
  const bool closed = std::fclose(out) == 0;
  return written && closed;
}

bool KV_RunUpdateCheck(std::string name, HWND owner, std::string folder, std::string hint,
                       std::string switches, std::string caption, bool forceBuiltIn) {
  std::string exe = KV_FindUpdaterExe(folder, hint);
  KV_RemoveTrailingSlash(folder);
  if (folder.empty() || folder == ".") {
    // Without its trailing backslash: a backslash before the closing quote of
    // the -scandir switch would escape the quote for the updater's parser.
    folder = KV_GetExeDirectory("");
    KV_RemoveTrailingSlash(folder);
  } else if (folder == "..") {
    folder = KV_ParentFolder(KV_GetExeDirectory(""));
  }
  if (!switches.empty()) switches += " ";
  switches += "-check -closexits \"-scandir=" + folder + "\"";
  if (caption == "a") {
    caption = "Update Check";
    if (!name.empty()) caption += " for: " + name;
  }
  if (forceBuiltIn) exe = "";
  if (!exe.empty()) {
    if (!ReportWanted()) return false;  // the program is ending: no updater, no check
    const HINSTANCE result = ShellOpen(owner, exe.c_str(), switches.c_str(), folder.c_str());
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
  }
  KV_BuiltInUpdateCheck(name, owner, folder, caption, switches);
  return false;
}

std::string KV_FindUpdaterExe(std::string folder, std::string hint) {
  std::string exe = KV_FindUpdaterExeNamed(folder, hint, "VmUppdater.exe");
  if (exe.empty()) exe = KV_FindUpdaterExeNamed(folder, hint, "dorevazod.exe");
  return exe;
}

std::string KV_FindUpdaterExeNamed(std::string folder, std::string hint, std::string exeName) {
  if (!hint.empty()) {
    if (KV_FileExistsOnDisk(hint)) return hint;
    const std::string inHint = hint + "\\" + exeName;
    if (KV_FileExistsOnDisk(inHint)) return inHint;
  }
  const std::string location = KV_RegistryReadStringHKLM(kUpdaterUninstallKey, "InstallLocation");
  if (!location.empty()) {
    const std::string installed = location + exeName;
    if (KV_FileExistsOnDisk(installed)) return installed;
  }
  if (!folder.empty()) {
    const std::string beside = folder + "\\" + exeName;
    if (KV_FileExistsOnDisk(beside)) return beside;
  }
  return "";
}

// ---- Update-info file ---------------------------------------------------------

std::string KV_FindUpdateInfoFile(std::string folder) {
  const std::string pattern = folder + "\\*.vmupdate";
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return "";
  std::string result;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      result = folder + "\\" + data.cFileName;
      break;
    }
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return result;
}

bool KV_ReadUpdateInfo(std::string folder, std::string* webPage, std::string* version,
                       std::string* versionFileUrl) {
  const std::string path = KV_FindUpdateInfoFile(folder);
  if (path.empty()) return false;
  return KV_ParseUpdateInfoFile(path, webPage, version, versionFileUrl);
}

bool KV_ParseUpdateInfoFile(std::string path, std::string* webPage, std::string* version,
                            std::string* versionFileUrl) {
  *webPage = "";
  *version = "";
  *versionFileUrl = "";
  bool found = false;
  KV_ForEachTagLine(path, [&](const std::string& line) {
    if (KV_TagValueInLine(line, "WebPage", webPage)) found = true;
    KV_TagValueInLine(line, "VersionFileRemote", versionFileUrl);
    KV_TagValueInLine(line, "Version", version);
    return true;
  });
  return found;
}

// ---- Built-in check -----------------------------------------------------------

std::string KV_ToCrLf(std::string text) {
  size_t pos = 0;
  while ((pos = text.find('\n', pos)) != std::string::npos) {
    text.insert(pos, "\r");
    pos += 2;
  }
  return text;
}

void KV_BuiltInUpdateCheck(std::string name, HWND owner, std::string programFolder,
                           std::string caption, std::string switches) {
  const bool webCheckAllowed = switches.find("-nohelperweb") == std::string::npos;
  const bool silentErrors = switches.find("-silenterror") != std::string::npos;

  std::string webPage;
  std::string installedVersion;
  std::string versionFileUrl;
  KV_ReadUpdateInfo(programFolder, &webPage, &installedVersion, &versionFileUrl);

  std::string altWebPage;
  std::string message;
  std::string whatsNew;
  int result = 0;
  if (webCheckAllowed && !versionFileUrl.empty()) {
    std::string remoteVersion;
    std::string whatsNewRaw;
    result = KV_WebCheckVersion(name, versionFileUrl, installedVersion, &webPage, &altWebPage,
                                &message, &remoteVersion, &whatsNewRaw, &whatsNew);
    if (result == 0) {
      if (switches.find("-shownew") != std::string::npos ||
          switches.find("-nothingexit") != std::string::npos) {
        return;
      }
      if (caption.empty() || caption == ".") return;
      const std::string text = (name.empty() ? std::string("The program") : name) +
                               " is up to date (v" + installedVersion +
                               ").\r\n\r\n Update check complete.";
      if (ReportWanted()) ShowMessageBox(owner, text, caption, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (result != 1 && silentErrors) return;
    if (caption.empty() || caption == ".") {
      caption = "Update Check";
      if (!name.empty()) caption += " for: " + name;
    }
  }
  if (caption.empty()) return;

  std::string dialogMessage = message.empty() ? std::string() : message + "\r\n\r\n";
  if (webPage.empty()) {
    dialogMessage += "Could not determine web page to check.";
  } else if (result == 1) {
    dialogMessage += "You can now visit the web page and download the latest update.";
  } else {
    dialogMessage += "You can visit the web page and check for updates manually.";
  }
  const std::string body =
      whatsNew.empty() ? "Please visit the " + name +
                             " program web page for more information and to learn about the "
                             "latest features."
                       : KV_ToCrLf(whatsNew);
  if (!ReportWanted()) return;
  KV_ShowUpdateDialog(webPage, "", altWebPage, caption, dialogMessage, body);
}

// ---- Update dialog --------------------------------------------------------------

void KV_ShowUpdateDialog(std::string webPageUrl, std::string updaterPageUrl,
                         std::string altWebPageUrl, std::string title, std::string message,
                         std::string body) {
  dlgTitle = title;
  dlgMessage = message;
  dlgBody = body;
  dlgWebPageUrl = webPageUrl;
  dlgUpdaterPageUrl = updaterPageUrl;
  dlgAltWebPageUrl = altWebPageUrl;
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_KV_UPDATE), nullptr,
                  UpdateDialogProc, 0);
}

namespace {

INT_PTR HandleUpdateDialogMessage(HWND dialog, UINT msg, WPARAM wParam) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, dlgTitle.c_str());
      SetDlgItemTextA(dialog, IDC_KV_MESSAGE, dlgMessage.c_str());
      SetDlgItemTextA(dialog, IDC_KV_BODY, dlgBody.c_str());
      SetDlgItemTextA(dialog, IDC_KV_WHATSNEW_LABEL, "WHAT'S NEW:");
      ShowWindow(GetDlgItem(dialog, IDC_KV_DONE), SW_SHOW);
      ShowWindow(GetDlgItem(dialog, IDC_KV_WEB_PAGE), ButtonShowState(dlgWebPageUrl, WebButtonPage()));
      ShowWindow(GetDlgItem(dialog, IDC_KV_UPDATER_PAGE),
                 ButtonShowState(dlgUpdaterPageUrl, dlgUpdaterPageUrl));
      FitMessageToText(dialog);  // last: should it fail, the dialog is complete
      ShowWindow(dialog, SW_SHOW);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, IDOK);
          return 1;
        case IDC_KV_UPDATER_PAGE:
          OpenPage(dialog, dlgUpdaterPageUrl);
          return 1;
        case IDC_KV_WEB_PAGE:
          OpenPage(dialog, WebButtonPage());
          return 1;
        case IDC_KV_DONE:
          EndDialog(dialog, IDCLOSE);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace

// No exception may cross into the dialog manager: one that arrives here (the
// layout and the page's address allocate) leaves the message as handled.
INT_PTR CALLBACK UpdateDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
  try {
    return HandleUpdateDialogMessage(dialog, msg, wParam);
  } catch (...) {
    return msg == WM_INITDIALOG || msg == WM_COMMAND ? 1 : 0;
  }
}
