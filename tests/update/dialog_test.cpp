// The update dialog and the report of the built-in check.
// TestSupport.h first: winsock2.h must come before windows.h.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "update/Kvutils_vmu.h"
#include "update/UpdateDialog.h"
#include "update/Zezariv_ezudevaduda.h"

using updtest::DialogSeen;
using updtest::LoopbackHttpServer;
using updtest::RunWatchingDialog;
using updtest::ShellRecorder;
using updtest::TempDir;

namespace {

// The body the built-in check shows when there is no what's-new text. An empty program name leaves
// two blanks where the name goes, as InstalledNewerOrFailedCheck expects.
const char kDefaultBody[] =
    "Please visit the Orvane program web page for more information and to learn about the "
    "latest features.";
// Start-up switches. With them the tests expect no dialog for a failed check, for the same
// version, or for a newer installed version, but they do expect the dialog when the web has a
// newer version.
const char kStartup[] = "-shownew -nothingexit -dontoffervmupdaterpage -silenterror";

// Sends WM_COMMAND as a button click carrying the control's handle. This reaches the dialog
// procedure even for a hidden button, so tests can show that the procedure itself opens nothing
// for it.
void Command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The second run shows that each call replaces every stored text, including setting the web page
// address back to empty.
TEST(UpdateDialog, TextsButtonsAndStoredTexts) {
  ShellRecorder recorder;
  DialogSeen seen = RunWatchingDialog([] {
    KV_ShowUpdateDialog("http://web.test/", "", "", "Title", "Message", "");
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ("Title", seen.title);
  EXPECT_EQ("Message", seen.message);
  EXPECT_EQ("", seen.body);
  EXPECT_TRUE(seen.bodyVisible);
  EXPECT_EQ("WHAT'S NEW:", seen.label);
  EXPECT_TRUE(seen.webButton);
  EXPECT_FALSE(seen.updaterButton);
  EXPECT_TRUE(seen.doneButton);
  // No close box: only "Done" (or command 1) ends the dialog.
  EXPECT_EQ(0, seen.style & WS_SYSMENU);
  // WS_CAPTION is two bits (border and dialog frame), so the comparison demands both.
  EXPECT_EQ(static_cast<LONG>(WS_CAPTION), seen.style & WS_CAPTION);
  EXPECT_NE(0, seen.bodyStyle & WS_VSCROLL);
  EXPECT_NE(0, seen.bodyStyle & ES_READONLY);
  // The texts stay after the dialog has closed.
  EXPECT_EQ("Title", dlgTitle);
  EXPECT_EQ("http://web.test/", dlgWebPageUrl);

  seen = RunWatchingDialog([] {
    KV_ShowUpdateDialog("", "http://updater.test/", "http://alt.test/", "T2", "M2", "B\r\n2");
  });
  EXPECT_FALSE(seen.webButton);  // hidden although an alternative page is set
  EXPECT_TRUE(seen.updaterButton);
  EXPECT_EQ("B\r\n2", seen.body);
  EXPECT_EQ("T2", dlgTitle);
  EXPECT_EQ("M2", dlgMessage);
  EXPECT_EQ("B\r\n2", dlgBody);
  // The web page address is empty, which hides the web page button.
  EXPECT_EQ("", dlgWebPageUrl);
  EXPECT_EQ("http://updater.test/", dlgUpdaterPageUrl);
  EXPECT_EQ("http://alt.test/", dlgAltWebPageUrl);
}

// With an alternative page set, the web page button opens that page on each press.
TEST(UpdateDialog, PageButtonsOpenPagesAndKeepTheDialogOpen) {
  ShellRecorder recorder;
  bool stillOpen = false;
  RunWatchingDialog(
      [] { KV_ShowUpdateDialog("http://web.test/", "http://up.test/", "http://alt.test/", "T", "M", "B"); },
      [&](HWND dialog) {
        Command(dialog, IDC_KV_WEB_PAGE);
        Command(dialog, IDC_KV_WEB_PAGE);
        Command(dialog, IDC_KV_UPDATER_PAGE);
        Command(dialog, IDCANCEL);  // what Escape sends: nothing happens
        // Read after IDCANCEL and before Done, so it shows the state Escape left.
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        // A real BM_CLICK on the visible Done button ends the dialog, just as the Done command
        // does.
        SendMessageA(GetDlgItem(dialog, IDC_KV_DONE), BM_CLICK, 0, 0);
      });
  EXPECT_TRUE(stillOpen);
  // Three opens: two web page presses and one updater press. IDCANCEL adds nothing.
  ASSERT_EQ(3u, ShellRecorder::calls.size());
  EXPECT_EQ("http://alt.test/", ShellRecorder::calls[0].file);
  EXPECT_EQ("http://alt.test/", ShellRecorder::calls[1].file);
  EXPECT_EQ("http://up.test/", ShellRecorder::calls[2].file);
  EXPECT_EQ("open", ShellRecorder::calls[0].verb);
  EXPECT_EQ("", ShellRecorder::calls[0].parameters);
  EXPECT_EQ(SW_SHOWNORMAL, ShellRecorder::calls[0].show);

  // Cleared by hand, because the recorder empties its lists only when it is built.
  ShellRecorder::calls.clear();
  RunWatchingDialog([] { KV_ShowUpdateDialog("http://web.test/", "", "", "T", "M", "B"); },
                    [](HWND dialog) {
                      Command(dialog, IDC_KV_WEB_PAGE);
                      Command(dialog, IDC_KV_UPDATER_PAGE);  // empty address: nothing opened
                      Command(dialog, IDC_KV_DONE);
                    });
  ASSERT_EQ(1u, ShellRecorder::calls.size());
  EXPECT_EQ("http://web.test/", ShellRecorder::calls[0].file);
}

HINSTANCE ThrowingShell(HWND, const char*, const char*, const char*, const char*, int) {
  throw std::runtime_error("no shell");
}

// An exception in the dialog's work (here: the shell) stays inside the dialog
// procedure: the dialog goes on and ends as usual.
TEST(UpdateDialog, ExceptionsStayInsideTheDialog) {
  // Installed after the recorder, so the recorder's destructor still clears this hook when the
  // test ends.
  ShellRecorder recorder;
  KV_SetUpdateShellExecute(ThrowingShell);
  bool stillOpen = false;
  EXPECT_NO_THROW(RunWatchingDialog(
      [] { KV_ShowUpdateDialog("http://web.test/", "", "", "T", "M", "B"); },
      [&](HWND dialog) {
        Command(dialog, IDC_KV_WEB_PAGE);
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        Command(dialog, IDC_KV_DONE);
      }));
  EXPECT_TRUE(stillOpen);
}

// Only plain web addresses reach the shell: a quote, blank or control
// character could add words to the browser's command line. A button whose page is
// refused is not shown: it would open nothing.
TEST(UpdateDialog, UnsafeAddressesAreNotOpened) {
  // Each address is tried as the web page, then in a second run as both the updater page and the
  // alternative page.
  ShellRecorder recorder;
  const std::string unsafe[] = {"http://127.0.0.1:1/\" & notepad & \"", "http://web.test/ -x",
                                "http://web.test/\tx", "C:\\Windows\\notepad.exe", "http://",
                                "http:///c:/x", "http://?x", "http://web.test/" + std::string(5000, 'a')};
  for (const std::string& address : unsafe) {
    // Cut to 40 characters, so the 5000-character address does not flood the failure trace.
    SCOPED_TRACE(address.substr(0, 40));
    DialogSeen seen = RunWatchingDialog([&] { KV_ShowUpdateDialog(address, "", "", "T", "M", "B"); },
                                        [](HWND dialog) {
                                          Command(dialog, IDC_KV_WEB_PAGE);
                                          Command(dialog, IDC_KV_DONE);
                                        });
    // The button is hidden, yet its command was still sent. The refusal is checked both in what
    // the dialog shows and in what reaches the shell.
    EXPECT_FALSE(seen.webButton);
    EXPECT_TRUE(seen.doneButton);
    // The same as the alternative page, or as the updater's page.
    seen = RunWatchingDialog(
        [&] { KV_ShowUpdateDialog("http://web.test/", address, address, "T", "M", "B"); },
        [](HWND dialog) {
          Command(dialog, IDC_KV_WEB_PAGE);
          Command(dialog, IDC_KV_UPDATER_PAGE);
          Command(dialog, IDC_KV_DONE);
        });
    EXPECT_FALSE(seen.webButton);
    EXPECT_FALSE(seen.updaterButton);
    // Empty after both runs of this address: no press in either dialog reached the shell.
    EXPECT_TRUE(ShellRecorder::calls.empty());
    // Cleared so that a failure with one address does not carry into the check of the next one.
    ShellRecorder::calls.clear();
  }
}

// Runs the dialog procedure directly from this program's IDD_KV_UPDATE template, to see the
// dialog's own end codes: IDOK ends it with 1, and Done ends it with IDCLOSE.
TEST(UpdateDialog, ResultsOfOkAndDone) {
  struct Case {
    int command;
    INT_PTR result;
  } cases[] = {{IDOK, 1}, {IDC_KV_DONE, IDCLOSE}};
  for (const Case& c : cases) {
    INT_PTR result = 0;
    RunWatchingDialog(
        [&] {
          result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_KV_UPDATE),
                                   nullptr, UpdateDialogProc, 0);
        },
        [&](HWND dialog) { Command(dialog, c.command); });
    EXPECT_EQ(c.result, result);
  }
}

// What the message area shows of its text, read back from the real dialog.
struct MessageFit {
  int textHeight = 0;  // the text as the control's font lays it out in its width
  int shownHeight = 0;  // the control's formatting area
  int lineHeight = 0;
  bool scrolls = false;
  // Given in the dialog's client coordinates, as ItemRect returns them.
  RECT message{}, label{}, body{}, done{};
  RECT designedBody{};  // where the template puts the body
};

// Maps the control's screen rectangle into the dialog's client area. The RECT is passed as two
// POINTs, its top-left and bottom-right corners.
RECT ItemRect(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Measures the message as the edit control would wrap it. The text is laid out with the control's
// own font at its formatting width (EM_GETRECT), then compared with the height that rectangle
// offers.
MessageFit ShowAndMeasure(const std::string& message) {
  ShellRecorder recorder;
  MessageFit fit;
  RunWatchingDialog([&] { KV_ShowUpdateDialog("http://web.test/", "", "", "T", message, "B"); },
                    [&](HWND dialog) {
                      HWND edit = GetDlgItem(dialog, IDC_KV_MESSAGE);
                      RECT format;
                      SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
                      HDC dc = GetDC(edit);
                      // The control's font must be selected into the DC, or DrawText would measure
                      // with the DC's default font. The old object is put back before the DC is
                      // released.
                      HGDIOBJ old = SelectObject(
                          dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
                      // Zero height at the format's width: DT_CALCRECT grows the bottom to the
                      // height of the wrapped text.
                      RECT r = {0, 0, format.right - format.left, 0};
                      DrawTextA(dc, message.c_str(), static_cast<int>(message.size()), &r,
                                DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
                      TEXTMETRICA metrics;
                      GetTextMetricsA(dc, &metrics);
                      SelectObject(dc, old);
                      ReleaseDC(edit, dc);
                      fit.lineHeight = metrics.tmHeight;
                      fit.textHeight = r.bottom - r.top;
                      fit.shownHeight = format.bottom - format.top;
                      fit.scrolls = (GetWindowLongA(edit, GWL_STYLE) & WS_VSCROLL) != 0;
                      fit.message = ItemRect(dialog, IDC_KV_MESSAGE);
                      fit.label = ItemRect(dialog, IDC_KV_WHATSNEW_LABEL);
                      fit.body = ItemRect(dialog, IDC_KV_BODY);
                      fit.done = ItemRect(dialog, IDC_KV_DONE);
                      // As the dialog manager maps it: place and size each on their own.
                      RECT designed = {7, 42, 376, 151};
                      MapDialogRect(dialog, &designed);
                      // MapDialogRect maps the template's x, y, cx and cy as one rectangle, so
                      // right and bottom come back as width and height. They are added to left and
                      // top here to get the edges.
                      fit.designedBody = {designed.left, designed.top,
                                          designed.left + designed.right,
                                          designed.top + designed.bottom};
                      Command(dialog, IDC_KV_DONE);
                    });
  return fit;
}

TEST(UpdateDialog, MessageShowsWhole) {
  const std::string address = "http://updates.example.test/orvane/version-file.txt";
  const MessageFit shortFit = ShowAndMeasure("You can visit the web page and check for updates manually.");
  // One long line holding the address twice, then a blank line and a sentence. It needs more
  // height than the designed message area gives.
  const std::string failed = "Could not download internet version file for Orvane at " + address +
                             "?mirror=2 (originally " + address + " before redirect)\r\n\r\n" +
                             "You can visit the web page and check for updates manually.";
  const MessageFit fit = ShowAndMeasure(failed);
  EXPECT_GE(fit.shownHeight, fit.textHeight);
  EXPECT_FALSE(fit.scrolls);
  // The body gives up the room and the layout stays in order.
  EXPECT_LE(fit.message.bottom, fit.label.top);
  EXPECT_LE(fit.label.bottom, fit.body.top);
  EXPECT_LT(fit.body.top, fit.body.bottom);
  EXPECT_LE(fit.body.bottom, fit.done.top);
  // The body's bottom stays where the template puts it, so the room comes from the body's top.
  EXPECT_EQ(fit.designedBody.bottom, fit.body.bottom);
  // A short message keeps the designed layout.
  EXPECT_GE(shortFit.shownHeight, shortFit.textHeight);
  EXPECT_EQ(shortFit.designedBody.top, shortFit.body.top);
  EXPECT_EQ(shortFit.designedBody.bottom, shortFit.body.bottom);

  // Far more than the dialog holds: the message scrolls, the body keeps some lines.
  std::string endless;
  // Eighty short lines, far more than the whole dialog can show.
  for (int i = 0; i < 80; ++i) endless += "Line " + std::to_string(i) + "\r\n";
  const MessageFit huge = ShowAndMeasure(endless);
  EXPECT_TRUE(huge.scrolls);
  EXPECT_LE(huge.message.bottom, huge.label.top);
  // Even then the body keeps at least three lines of the control's font.
  EXPECT_GE(huge.body.bottom - huge.body.top, 3 * huge.lineHeight);
  EXPECT_EQ(huge.designedBody.bottom, huge.body.bottom);
}

// ---- Built-in check: what the user sees -------------------------------------------

struct Report {
  DialogSeen dialog;
  std::vector<ShellRecorder::Box> boxes;
  std::string opened;  // what the web page button opens
};

// Runs one check with a fresh recorder. The work presses the web page button only when it is
// shown, keeps the last opened address, and then presses Done. The boxes are copied out because
// the next recorder empties the shared list.
Report RunCheck(const std::string& name, const std::string& folder, const std::string& caption,
                const std::string& switches) {
  ShellRecorder recorder;
  Report report;
  report.dialog = RunWatchingDialog(
      [&] { KV_BuiltInUpdateCheck(name, nullptr, folder, caption, switches); },
      [&](HWND dialog) {
        if (IsWindowVisible(GetDlgItem(dialog, IDC_KV_WEB_PAGE))) {
          Command(dialog, IDC_KV_WEB_PAGE);
          if (!ShellRecorder::calls.empty()) report.opened = ShellRecorder::calls.back().file;
        }
        Command(dialog, IDC_KV_DONE);
      });
  report.boxes = ShellRecorder::boxes;
  return report;
}

// Each test gets its own loopback server and a fresh program folder. Members are built in
// declaration order, server first, and destroyed in reverse.
class BuiltInCheck : public ::testing::Test {
 protected:
  void WriteInfo(const std::string& versionFilePath, const std::string& installed) {
    program_.Write("Orvane.vmupdate", "<WebPage>http://home.test/</WebPage>\n<Version>" + installed +
                                          "</Version>\n<VersionFileRemote>" +
                                          server_.Url(versionFilePath) + "</VersionFileRemote>\n");
  }
  // With a trailing backslash, as every test here passes the folder to KV_BuiltInUpdateCheck.
  std::string Folder() const { return program_.Path() + "\\"; }

  LoopbackHttpServer server_;
  TempDir program_;
};

TEST_F(BuiltInCheck, WebCheckNotRun) {
  // No update-info file.
  EXPECT_FALSE(RunCheck("Orvane", Folder(), "", kStartup).dialog.shown);
  // The caption is used as the title exactly as given, even ".". Compare SameVersion, where "."
  // silences the up-to-date box.
  for (const char* caption : {"Cap", "."}) {
    Report r = RunCheck("Orvane", Folder(), caption, kStartup);
    ASSERT_TRUE(r.dialog.shown);
    EXPECT_EQ(caption, r.dialog.title);
    EXPECT_EQ("Could not determine web page to check.", r.dialog.message);
    EXPECT_FALSE(r.dialog.webButton);
    EXPECT_FALSE(r.dialog.updaterButton);
    EXPECT_EQ(kDefaultBody, r.dialog.body);
  }
  // A web page but no version file address; "-nohelperweb" stops the check too.
  program_.Write("Orvane.vmupdate", "<WebPage>http://home.test/</WebPage>\n");
  Report r = RunCheck("Orvane", Folder(), "Cap", "-show");
  EXPECT_EQ("You can visit the web page and check for updates manually.", r.dialog.message);
  EXPECT_TRUE(r.dialog.webButton);
  EXPECT_EQ("http://home.test/", r.opened);
  WriteInfo("/v.txt", "1.0");
  server_.Serve("/v.txt", "<Program_Version>1.0</Program_Version>\n");
  r = RunCheck("Orvane", Folder(), "Cap", "-show -nohelperweb");
  EXPECT_EQ("You can visit the web page and check for updates manually.", r.dialog.message);
  // Zero hits shows that -nohelperweb stops the check before any request is made.
  EXPECT_EQ(0, server_.Hits("/v.txt"));
}

// The version file's 1.2.0 counts as equal to the installed 1.2.
TEST_F(BuiltInCheck, SameVersion) {
  WriteInfo("/v.txt", "1.2");
  server_.Serve("/v.txt", "<Program_Version>1.2.0</Program_Version>\n");
  Report r = RunCheck("Orvane", Folder(), "Cap", "-show");
  EXPECT_FALSE(r.dialog.shown);
  ASSERT_EQ(1u, r.boxes.size());
  EXPECT_EQ("Orvane is up to date (v1.2).\r\n\r\n Update check complete.", r.boxes[0].text);
  EXPECT_EQ("Cap", r.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), r.boxes[0].type);

  // An empty program name is reported as "The program".
  r = RunCheck("", Folder(), "Cap", "-show");
  ASSERT_EQ(1u, r.boxes.size());
  EXPECT_EQ("The program is up to date (v1.2).\r\n\r\n Update check complete.", r.boxes[0].text);

  // The cases in which an up-to-date result shows neither box nor dialog: the start-up switches,
  // -shownewer, -nothingexit alone, or a caption that is empty or ".".
  struct Quiet {
    const char* caption;
    const char* switches;
  } quiet[] = {{"Cap", kStartup}, {"Cap", "-shownewer"}, {"Cap", "-nothingexit"}, {"", "-show"},
               {".", "-show"}};
  for (const Quiet& q : quiet) {
    r = RunCheck("Orvane", Folder(), q.caption, q.switches);
    EXPECT_TRUE(r.boxes.empty()) << q.switches;
    EXPECT_FALSE(r.dialog.shown) << q.switches;
  }
}

TEST_F(BuiltInCheck, NewerOnTheWeb) {
  WriteInfo("/n/v.txt", "1.2");
  server_.Serve("/n/v.txt",
                "<Program_Version>1.3</Program_Version>\n"
                "<Override_WebPage>https://override.test/</Override_WebPage>\n");
  // Served beside the version file, under /n/. The body keeps only the text above the installed
  // version's @1.2 mark, with each line ending in CRLF.
  server_.Serve("/n/whatsnew.txt", "@1.3\nthree\n@1.2\ntwo\n");
  Report r = RunCheck("Orvane", Folder(), "", kStartup);
  ASSERT_TRUE(r.dialog.shown);
  // An empty caption makes the title "Update Check for: " followed by the name.
  EXPECT_EQ("Update Check for: Orvane", r.dialog.title);
  EXPECT_EQ(
      "A new version of Orvane is available (v1.3).\r\n\r\n"
      "You can now visit the web page and download the latest update.",
      r.dialog.message);
  EXPECT_EQ("@1.3\r\nthree\r\n", r.dialog.body);
  EXPECT_TRUE(r.dialog.webButton);
  EXPECT_EQ("https://override.test/", r.opened);

  // No what's-new text: the default body.
  server_.Serve("/n/v.txt",
                "<Program_Version>1.3</Program_Version>\n<WhatsNewFile>none</WhatsNewFile>\n");
  // The caption "." gives the same title as an empty one.
  r = RunCheck("Orvane", Folder(), ".", "-show");
  EXPECT_EQ("Update Check for: Orvane", r.dialog.title);
  EXPECT_EQ(kDefaultBody, r.dialog.body);
  // Without an override, the web page from the update-info file is opened.
  EXPECT_EQ("http://home.test/", r.opened);
}

TEST_F(BuiltInCheck, InstalledNewerOrFailedCheck) {
  WriteInfo("/v.txt", "1.4");
  server_.Serve("/v.txt",
                "<Program_Version>1.3</Program_Version>\n"
                "<Override_WebPage>file:///C:/Windows/notepad.exe</Override_WebPage>\n");
  // An installed version newer than the web's shows nothing at start-up.
  EXPECT_FALSE(RunCheck("Orvane", Folder(), "Cap", kStartup).dialog.shown);
  // The switches are searched as one text: a folder in them counts too.
  EXPECT_FALSE(RunCheck("Orvane", Folder(), "Cap",
                        "-show -check -closexits \"-scandir=C:\\Tools-silenterror\"")
                   .dialog.shown);
  Report r = RunCheck("Orvane", Folder(), "Cap", "-show");
  ASSERT_TRUE(r.dialog.shown);
  EXPECT_EQ("Cap", r.dialog.title);
  EXPECT_EQ(
      "You have a newer version of Orvane (v1.4) than what's on the web (v1.3).\r\n\r\n"
      "You can visit the web page and check for updates manually.",
      r.dialog.message);
  EXPECT_EQ(kDefaultBody, r.dialog.body);
  EXPECT_EQ("http://home.test/", r.opened);  // the unsafe override is not taken

  // Empty name and caption: "Update Check" alone and two blanks in the body.
  r = RunCheck("", Folder(), "", "-show");
  EXPECT_EQ("Update Check", r.dialog.title);
  EXPECT_EQ(
      "Please visit the  program web page for more information and to learn about the latest "
      "features.",
      r.dialog.body);

  // The check cannot download from this address, so the failure message names it exactly as
  // written.
  program_.Write("Orvane.vmupdate",
                 "<WebPage>http://home.test/</WebPage>\n<Version>1.0</Version>\n"
                 "<VersionFileRemote>http://127.0.0.1:1/v.txt</VersionFileRemote>\n");
  EXPECT_FALSE(RunCheck("Orvane", Folder(), "Cap", kStartup).dialog.shown);
  r = RunCheck("Orvane", Folder(), "Cap", "-show");
  EXPECT_EQ(
      "Could not download internet version file for Orvane at http://127.0.0.1:1/v.txt\r\n\r\n"
      "You can visit the web page and check for updates manually.",
      r.dialog.message);
}

// A version file fetched over plain http cannot hand the shell a command line:
// its web page is taken only when it is a plain web address.
TEST_F(BuiltInCheck, DownloadedWebPageMustBeAPlainAddress) {
  WriteInfo("/u/v.txt", "1.0");
  // One address has a quote and an ampersand, the other has a blank and quotes. Both must fall
  // back to the update-info file's page.
  for (const char* page : {"http://127.0.0.1:1/\" & notepad & \"", "http://a.test/ \"-x\""}) {
    server_.Serve("/u/v.txt", std::string("<Program_Version>1.1</Program_Version>\n"
                                          "<WhatsNewFile>none</WhatsNewFile>\n"
                                          "<Override_WebPage>") + page + "</Override_WebPage>\n");
    Report r = RunCheck("Orvane", Folder(), "Cap", "-show");
    ASSERT_TRUE(r.dialog.shown) << page;
    EXPECT_EQ("http://home.test/", r.opened) << page;
  }
  // A plain https address is accepted as is, even with a query, an ampersand, a percent escape and
  // a fragment.
  server_.Serve("/u/v.txt", "<Program_Version>1.1</Program_Version>\n"
                            "<Override_WebPage>https://a.test/p?q=1&r=%20#top</Override_WebPage>\n");
  EXPECT_EQ("https://a.test/p?q=1&r=%20#top", RunCheck("Orvane", Folder(), "Cap", "-show").opened);
}

// A server that accepts and never answers: the check ends at its deadline and
// reports the failed download as any other (and at start-up not at all).
TEST_F(BuiltInCheck, StalledServerEndsAtTheDeadline) {
  const unsigned kLimitMs = 2000;
  server_.ServeStalled("/v.txt");
  WriteInfo("/v.txt", "1.0");
  // The limit holds for later checks in this process. It is reset with 0 at the end, and since the
  // test only uses EXPECT, that line always runs.
  KV_SetUpdateCheckTimeLimit(kLimitMs);
  DWORD start = GetTickCount();
  Report r = RunCheck("Orvane", Folder(), "Cap", "-show");
  // The bound allows 6 s above the limit.
  EXPECT_LT(GetTickCount() - start, kLimitMs + 6000);
  EXPECT_EQ("Could not download internet version file for Orvane at " + server_.Url("/v.txt") +
                "\r\n\r\nYou can visit the web page and check for updates manually.",
            r.dialog.message);
  start = GetTickCount();
  EXPECT_FALSE(RunCheck("Orvane", Folder(), "Cap", kStartup).dialog.shown);
  EXPECT_LT(GetTickCount() - start, kLimitMs + 6000);
  KV_SetUpdateCheckTimeLimit(0);
  // Two hits: the start-up check downloads as well, it just shows nothing.
  EXPECT_EQ(2, server_.Hits("/v.txt"));
}

}  // namespace
