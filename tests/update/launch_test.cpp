// The updater's redirect file, the updater search and its launch.
// TestSupport.h first: winsock2.h must come before windows.h.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_win_mini.h"
#include "update/Kvutils_vmu.h"

using updtest::ReadFileBytes;
using updtest::ShellRecorder;
using updtest::TempDir;

namespace {

// Registry path that SetInstallLocation creates under the redirected machine key; the FindUpdater
// test shows the updater search takes its InstallLocation value into account.
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DoRevazod_is1";

// The buffer starts zeroed, so if the shell call fails the result is an empty string rather than
// leftover bytes.
std::string CommonAppData() {
  char path[MAX_PATH] = {0};
  SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path);
  return path;
}

// Process id plus tick count keeps names apart between test processes and between runs, e.g. stem
// "hklm" gives "hklm-4120-987654".
std::string UniqueName(const char* stem) {
  return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount());
}

// Points HKEY_LOCAL_MACHINE at a private key under HKEY_CURRENT_USER.
class FakeMachineKey {
 public:
  // Creates a private key under HKEY_CURRENT_USER and redirects HKEY_LOCAL_MACHINE to it for this
  // process, so the code under test reads and writes machine settings without admin rights and
  // without touching the real machine key.
  FakeMachineKey() : path_("Software\\OrvaneUpdateTests\\" + UniqueName("hklm")) {
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key_, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_);
  }
  // The redirect is undone before the key is closed; the whole OrvaneUpdateTests tree is then
  // deleted, which removes every test's key under it, not only this one's path_.
  ~FakeMachineKey() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\OrvaneUpdateTests");
  }
  // Creates the uninstall subkey under the private key and stores the folder as REG_SZ.
  void SetInstallLocation(const std::string& location) {
    HKEY key;
    RegCreateKeyExA(key_, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The size passed counts the terminating null, as REG_SZ data requires.
    RegSetValueExA(key, "InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(location.c_str()),
                   static_cast<DWORD>(location.size() + 1));
    RegCloseKey(key);
  }

 private:
  std::string path_;
  HKEY key_ = nullptr;
};

std::string FakeUpdater() { return updtest::TestExeFolder() + "\\fake_updater.exe"; }

struct UpdaterRun {
  std::string module, commandLine, folder;
};

// The fake updater writes its record under a temporary name and renames it, so once the file
// exists it holds three complete lines: module path, command line, working folder.
bool WaitForUpdater(const TempDir& dir, UpdaterRun* run) {
  const std::string record = dir.File("updater-ran.txt");
  if (!updtest::WaitForFile(record, 20000)) return false;
  std::string text;
  ReadFileBytes(record, &text);
  // For "m\nc\nd\n": a=1, b=3, so module is "m", commandLine is substr(2,1)="c", folder is
  // substr(4, 5-3-1)="d".
  const size_t a = text.find('\n'), b = text.find('\n', a + 1);
  run->module = text.substr(0, a);
  run->commandLine = text.substr(a + 1, b - a - 1);
  run->folder = text.substr(b + 1, text.find('\n', b + 1) - b - 1);
  return true;
}

// The size check comes first, so the subtraction in compare never wraps for a tail longer than the
// text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The redirect file sits under the all-users data folder and holds only the folder path: no
// trailing backslash, no newline.
TEST(RedirectFile, HoldsTheFolderWithoutSeparatorOrLineEnd) {
  const std::string name = UniqueName("OrvaneTest");
  const std::string file = CommonAppData() + "\\Veldmark\\DoRevazod\\RedirectFiles\\" + name +
                           ".vmupdateredirect";
  ASSERT_TRUE(KV_WriteUpdaterRedirectFile(name, "C:\\Program Files\\Orvane\\"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(file, &bytes));
  EXPECT_EQ("C:\\Program Files\\Orvane", bytes);

  // Replaced on every start, also by a shorter folder.
  ASSERT_TRUE(KV_WriteUpdaterRedirectFile(name, "D:\\Q/"));
  // The second write must replace the file, not overlay it: a shorter folder leaves no trailing
  // bytes, and a trailing forward slash is stripped as well.
  ReadFileBytes(file, &bytes);
  EXPECT_EQ("D:\\Q", bytes);
  // Only the file is removed; the folders created under the all-users data folder stay.
  DeleteFileA(file.c_str());

  // A name that cannot be a file name fails.
  EXPECT_FALSE(KV_WriteUpdaterRedirectFile("bad|name", "C:\\x\\"));
}

// Answers every folder lookup with an empty string, as if the shell could not report the folder.
std::string NoShellFolders(int) { return ""; }

// The working folder is moved to an empty temp folder so that a write against an empty base path
// would land there; no "Veldmark" entry in it shows nothing was written relative to the working
// folder.
TEST(RedirectFile, NothingWrittenWithoutTheAllUsersFolder) {
  TempDir cwd;
  char previous[MAX_PATH] = {0};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(cwd.Path().c_str());
  KV_SetSpecialFolderLookup(NoShellFolders);
  const bool written = KV_WriteUpdaterRedirectFile(UniqueName("OrvaneTest"), "C:\\x\\");
  // The lookup and the working folder are restored before any expectation, so a failure here does
  // not affect later tests.
  KV_SetSpecialFolderLookup(nullptr);
  SetCurrentDirectoryA(previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(cwd.File("Veldmark").c_str()));
}

TEST(FindUpdater, ProbesEveryCandidateOnDisk) {
  FakeMachineKey machine;
  TempDir hint, installed, program;
  // With no updater in any candidate place the search returns an empty string.
  EXPECT_EQ("", KV_FindUpdaterExe(program.Path(), ""));

  // A folder of that name is no updater; a missing network path neither.
  CreateDirectoryA(program.File("VmUppdater.exe").c_str(), nullptr);
  // Only a file counts: a directory named like the updater, and a hint that cannot be reached,
  // both give no result.
  EXPECT_EQ("", KV_FindUpdaterExe(program.Path(), "\\\\nohost\\share\\VmUppdater.exe"));

  program.Write("dorevazod.exe", "x");
  EXPECT_EQ(program.Path() + "\\dorevazod.exe", KV_FindUpdaterExe(program.Path(), ""));
  // The program folder arrives with its trailing backslash: the doubled one stays.
  EXPECT_EQ(program.Path() + "\\\\dorevazod.exe", KV_FindUpdaterExe(program.Path() + "\\", ""));

  installed.Write("dorevazod.exe", "x");
  machine.SetInstallLocation(installed.Path() + "\\");
  // An updater in the registered install folder beats one in the program folder, and the trailing
  // backslash of InstallLocation is not doubled.
  EXPECT_EQ(installed.Path() + "\\dorevazod.exe", KV_FindUpdaterExe(program.Path(), ""));
  installed.Write("VmUppdater.exe", "x");
  EXPECT_EQ(installed.Path() + "\\VmUppdater.exe", KV_FindUpdaterExe(program.Path(), ""));

  // The hint wins: as a file and as a folder.
  const std::string hinted = hint.Write("custom.exe", "x");
  EXPECT_EQ(hinted, KV_FindUpdaterExe(program.Path(), hinted));
  hint.Write("dorevazod.exe", "x");
  // A folder hint holding only dorevazod.exe does not win over VmUppdater.exe in the install
  // folder; it is used when the caller asks for that name with KV_FindUpdaterExeNamed.
  EXPECT_EQ(installed.Path() + "\\VmUppdater.exe", KV_FindUpdaterExe(program.Path(), hint.Path()));
  EXPECT_EQ(hint.Path() + "\\dorevazod.exe",
            KV_FindUpdaterExeNamed(program.Path(), hint.Path(), "dorevazod.exe"));
}

TEST(RunUpdateCheck, StartsTheInstalledUpdaterWithItsCommandLine) {
  FakeMachineKey machine;
  TempDir installed, program;
  ASSERT_TRUE(CopyFileA(FakeUpdater().c_str(), installed.File("dorevazod.exe").c_str(), FALSE));
  machine.SetInstallLocation(installed.Path() + "\\");

  // The program folder holds no updater, so the installed copy is launched; the scan folder is
  // passed without its trailing backslash.
  EXPECT_TRUE(KV_RunUpdateCheck("Orvane", nullptr, program.Path() + "\\", "", "-show", "a", false));
  UpdaterRun run;
  ASSERT_TRUE(WaitForUpdater(installed, &run));
  EXPECT_EQ(installed.File("dorevazod.exe"), run.module);
  EXPECT_TRUE(EndsWith(run.commandLine,
                       " -show -check -closexits \"-scandir=" + program.Path() + "\""))
      << run.commandLine;
  EXPECT_EQ(program.Path(), run.folder);
}

TEST(RunUpdateCheck, PrefersVmUppdaterInTheProgramFolder) {
  TempDir program;
  ASSERT_TRUE(CopyFileA(FakeUpdater().c_str(), program.File("VmUppdater.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(FakeUpdater().c_str(), program.File("dorevazod.exe").c_str(), FALSE));
  const std::string startup = "-shownew -nothingexit -dontoffervmupdaterpage -silenterror";
  // With both file names in the program folder, VmUppdater.exe is the one started, and the startup
  // switches come before -check.
  EXPECT_TRUE(KV_RunUpdateCheck("Orvane", nullptr, program.Path() + "\\", "", startup, "a", false));
  UpdaterRun run;
  ASSERT_TRUE(WaitForUpdater(program, &run));
  EXPECT_TRUE(EndsWith(run.module, "VmUppdater.exe")) << run.module;
  EXPECT_TRUE(EndsWith(run.commandLine, " " + startup + " -check -closexits \"-scandir=" +
                                            program.Path() + "\""))
      << run.commandLine;
}

TEST(RunUpdateCheck, SwitchesFolderAndCaptionAsPassedToTheShell) {
  TempDir program;
  program.Write("VmUppdater.exe", "x");
  // ShellRecorder captures the shell launch instead of starting anything: verb, file, parameters,
  // directory and show mode.
  ShellRecorder recorder;
  const std::string exeDir = [] {
    std::string d = KV_GetExeDirectory("");
    // Drops the trailing separator so the value compares with the folder in -scandir and with the
    // working directory.
    d.pop_back();
    return d;
  }();
  struct Case {
    std::string folder, switches, parameters, directory;
  } cases[] = {
      {program.Path() + "\\", "", "-check -closexits \"-scandir=" + program.Path() + "\"",
       program.Path()},
      {program.Path() + "/", "-show", "-show -check -closexits \"-scandir=" + program.Path() + "\"",
       program.Path()},
  };
  // Empty switches leave no leading space, and a trailing "/" is removed just as "\\" is.
  for (const Case& c : cases) {
    ShellRecorder::calls.clear();
    EXPECT_TRUE(KV_RunUpdateCheck("Orvane", nullptr, c.folder, program.File("VmUppdater.exe"),
                                  c.switches, "a", false));
    ASSERT_EQ(1u, ShellRecorder::calls.size());
    EXPECT_EQ("open", ShellRecorder::calls[0].verb);
    EXPECT_EQ(program.File("VmUppdater.exe"), ShellRecorder::calls[0].file);
    EXPECT_EQ(c.parameters, ShellRecorder::calls[0].parameters);
    EXPECT_EQ(c.directory, ShellRecorder::calls[0].directory);
    EXPECT_EQ(SW_SHOWNORMAL, ShellRecorder::calls[0].show);
  }
  // "" and "." stand for the program's own folder, "..", for its parent.
  for (const char* folder : {"", "."}) {
    ShellRecorder::calls.clear();
    KV_RunUpdateCheck("Orvane", nullptr, folder, program.File("VmUppdater.exe"), "", "a", false);
    ASSERT_EQ(1u, ShellRecorder::calls.size());
    EXPECT_EQ("-check -closexits \"-scandir=" + exeDir + "\"", ShellRecorder::calls[0].parameters);
    EXPECT_EQ(exeDir, ShellRecorder::calls[0].directory);
  }
  ShellRecorder::calls.clear();
  // The parent is found by cutting the executable folder at its last backslash.
  KV_RunUpdateCheck("Orvane", nullptr, "..", program.File("VmUppdater.exe"), "", "a", false);
  ASSERT_EQ(1u, ShellRecorder::calls.size());
  EXPECT_EQ(exeDir.substr(0, exeDir.find_last_of('\\')), ShellRecorder::calls[0].directory);
}

TEST(RunUpdateCheck, BuiltInCheckWhenForcedMissingOrNotStarted) {
  TempDir program;
  program.Write("VmUppdater.exe", "x");
  ShellRecorder recorder;

  // Forced: the shell is not asked; an empty caption and no update-info file show nothing.
  updtest::DialogSeen seen = updtest::RunWatchingDialog([&] {
    // Forced mode skips the shell entirely and returns false; an empty caption shows no dialog.
    EXPECT_FALSE(KV_RunUpdateCheck("Orvane", nullptr, program.Path(), "", "-show", "", true));
  });
  EXPECT_TRUE(ShellRecorder::calls.empty());
  EXPECT_FALSE(seen.shown);

  // The shell refuses (result 32 or less): the built-in check reports instead.
  ShellRecorder::shellResult = 2;
  // Result 2 is 32 or less, so the launch counts as failed after exactly one shell call, and the
  // built-in check shows its dialog even with -silenterror.
  seen = updtest::RunWatchingDialog([&] {
    EXPECT_FALSE(KV_RunUpdateCheck("Orvane", nullptr, program.Path(), "", "-show -silenterror",
                                   "a", false));
  });
  EXPECT_EQ(1u, ShellRecorder::calls.size());
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ("Update Check for: Orvane", seen.title);
  EXPECT_EQ("Could not determine web page to check.", seen.message);

  // No updater anywhere, empty name: the automatic caption has no " for: ".
  TempDir bare;
  ShellRecorder::calls.clear();
  seen = updtest::RunWatchingDialog([&] {
    // shellResult is still 2 from above, but no updater is found, so the shell is not called; with
    // an empty name the caption drops " for: ".
    EXPECT_FALSE(KV_RunUpdateCheck("", nullptr, bare.Path(), "", "-show", "a", false));
  });
  EXPECT_TRUE(ShellRecorder::calls.empty());
  EXPECT_EQ("Update Check", seen.title);
}

}  // namespace
