// Existence tests, folder creation, copying, file times, sizes and saving text.
#include <gtest/gtest.h>

#include <string>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"
#include "file_checks.h"
#include "tests/support/WideProgramFolder.h"

namespace {

// KV_FileExists checks only paths that start at a drive: a relative name and a network path are
// reported present without being looked at, as the two true results for names that exist nowhere
// show. A drive path ending in a backslash names a folder, and a folder is not a file.
TEST(Existence, FileRulesSkipNetworkAndDrivelessPaths) {
  TempFolder temp;
  ASSERT_TRUE(WriteFileBytes(temp.File("a.txt"), "x"));
  EXPECT_TRUE(KV_FileExists((temp.File("a.txt")).c_str()));
  EXPECT_FALSE(KV_FileExists((temp.File("missing.txt")).c_str()));
  EXPECT_FALSE(KV_FileExists((temp.Path() + "\\").c_str()));  // a folder is no file
  EXPECT_FALSE(KV_FileExists(""));
  EXPECT_TRUE(KV_FileExists("readme_that_is_nowhere.txt"));
  EXPECT_TRUE(KV_FileExists("\\\\nosuchserver\\share\\x.txt"));
  // The on-disk test takes no path on trust.
  EXPECT_TRUE(KV_FileExistsOnDisk(temp.File("a.txt")));
  // KV_FileExistsOnDisk looks at every path, so a folder, the empty path and a relative name that
  // is not there all give false.
  EXPECT_FALSE(KV_FileExistsOnDisk(temp.Path()));
  EXPECT_FALSE(KV_FileExistsOnDisk(""));
  EXPECT_FALSE(KV_FileExistsOnDisk("readme_that_is_nowhere.txt"));

  // A folder is found with or without its trailing backslash; a file, a missing name, an
  // unreachable share and the empty string all give false.
  EXPECT_TRUE(KV_FolderExists((temp.Path() + "\\").c_str()));
  EXPECT_TRUE(KV_FolderExists(temp.Path().c_str()));
  EXPECT_FALSE(KV_FolderExists((temp.File("a.txt")).c_str()));
  EXPECT_FALSE(KV_FolderExists((temp.File("none")).c_str()));
  EXPECT_FALSE(KV_FolderExists("\\\\nosuchserver\\share"));
  EXPECT_FALSE(KV_FolderExists(""));
}

// Each missing component is made in turn. A path that already exists and the empty path both count
// as success, so a caller may call this whether or not the folders are there.
TEST(CreateDirectories, MakesEveryComponent) {
  TempFolder temp;
  EXPECT_TRUE(KV_CreateDirectories(temp.File("a\\b")));
  EXPECT_TRUE(IsFolder(temp.File("a\\b")));
  // Components are trimmed and doubled separators skipped.
  EXPECT_TRUE(KV_CreateDirectories(temp.File(" c \\\\d\\")));
  EXPECT_TRUE(IsFolder(temp.File("c\\d")));
  EXPECT_TRUE(KV_CreateDirectories(temp.File("a\\b")));  // already there
  EXPECT_TRUE(KV_CreateDirectories(""));
}

// A failure returns false without undoing the folders already made: new1 and new2 stay, the
// component the file system refuses is never made, and a file standing where a folder should be is
// left as a file.
TEST(CreateDirectories, StopsAtFirstFailureKeepingWhatWasMade) {
  TempFolder temp;
  // A file where a folder should be.
  ASSERT_TRUE(WriteFileBytes(temp.File("file"), "x"));
  EXPECT_FALSE(KV_CreateDirectories(temp.File("file\\deeper")));
  EXPECT_TRUE(IsFile(temp.File("file")));
  // A name the file system refuses, after two new folders.
  EXPECT_FALSE(KV_CreateDirectories(temp.File("new1\\new2\\bad?name\\x")));
  EXPECT_TRUE(IsFolder(temp.File("new1\\new2")));
  EXPECT_FALSE(IsFolder(temp.File("new1\\new2\\bad?name")));
  // A drive that does not exist.
  EXPECT_FALSE(KV_CreateDirectories(UnmappedDrive() + "\\kvutils\\x"));
}

TEST(Files, CopyDeleteRemove) {
  TempFolder temp;
  ASSERT_TRUE(WriteFileBytes(temp.File("src"), "new"));
  ASSERT_TRUE(WriteFileBytes(temp.File("dst"), "old content"));
  // The copy overwrites an existing destination and leaves it the source's length, so "old
  // content" becomes "new". A missing source gives false and makes no destination.
  EXPECT_TRUE(KV_CopyFile(temp.File("src"), temp.File("dst")));
  EXPECT_EQ(ReadFileBytes(temp.File("dst")), "new");
  EXPECT_FALSE(KV_CopyFile(temp.File("missing"), temp.File("dst2")));
  EXPECT_FALSE(IsFile(temp.File("dst2")));

  // Both delete calls return false once the file is gone, so a second call on the same name shows
  // that nothing was removed.
  EXPECT_TRUE(KV_DeleteFile(temp.File("dst")));
  EXPECT_FALSE(IsFile(temp.File("dst")));
  EXPECT_FALSE(KV_DeleteFile(temp.File("dst")));
  EXPECT_TRUE(KV_RemoveFile((temp.File("src")).c_str()));
  EXPECT_FALSE(IsFile(temp.File("src")));
  EXPECT_FALSE(KV_RemoveFile((temp.File("src")).c_str()));
}

TEST(FileTimes, ReadsAllThreeEvenWhileFileIsHeld) {
  TempFolder temp;
  const std::string path = temp.File("timed");
  ASSERT_TRUE(WriteFileBytes(path, "x"));
  FILETIME stamp;
  // 1000000000 seconds after the Unix epoch. The handle opened with true must allow SetFileTime,
  // whose third argument is the last-write time. It is closed before the next open, because that
  // open asks for sole access and would fail otherwise.
  KV_UnixTimeToFileTime(1000000000, &stamp);
  HANDLE writer = KV_OpenFileForAttributes(path.c_str(), true);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &stamp));
  CloseHandle(writer);

  // With share mode 0, no other handle may open the file while held is open, yet KV_GetFileTimes
  // must still succeed. times[2] is compared with the last-write time set above.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FILETIME times[3] = {};
  EXPECT_TRUE(KV_GetFileTimes(path.c_str(), times));
  CloseHandle(held);
  EXPECT_EQ(times[2].dwLowDateTime, stamp.dwLowDateTime);
  EXPECT_EQ(times[2].dwHighDateTime, stamp.dwHighDateTime);

  // Every slot is filled with a marker, so the checks below show that a failed read writes nothing
  // into the array.
  FILETIME untouched[3];
  for (FILETIME& t : untouched) t = {0x1234, 0x5678};
  EXPECT_FALSE(KV_GetFileTimes((temp.File("missing")).c_str(), untouched));
  for (const FILETIME& t : untouched) {
    EXPECT_EQ(t.dwLowDateTime, 0x1234u);
    EXPECT_EQ(t.dwHighDateTime, 0x5678u);
  }
  // Opening a missing file for its attributes gives INVALID_HANDLE_VALUE and does not create the
  // file.
  EXPECT_EQ(KV_OpenFileForAttributes((temp.File("missing")).c_str(), false), INVALID_HANDLE_VALUE);
}

// FILETIME counts 100-nanosecond ticks from an epoch 11644473600 seconds before the Unix one. So 0
// gives 11644473600 × 10^7 = 116444736000000000, and each second adds or takes 10^7 ticks: -1
// gives 116444735990000000 and 1 gives 116444736010000000.
TEST(UnixTimeToFileTime, Epochs) {
  const std::pair<int, unsigned long long> cases[] = {
      {0, 116444736000000000ULL}, {-1, 116444735990000000ULL}, {1, 116444736010000000ULL}};
  for (const auto& c : cases) {
    FILETIME ft;
    KV_UnixTimeToFileTime(c.first, &ft);
    EXPECT_EQ((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime,
              c.second);
  }
}

TEST(FileSize, SmallMissingAndBeyondTwoGigabytes) {
  TempFolder temp;
  ASSERT_TRUE(WriteFileBytes(temp.File("five"), "12345"));
  EXPECT_EQ(KV_GetFileSize((temp.File("five")).c_str()), 5);
  EXPECT_EQ(KV_FileSizeText(temp.File("five")), "5b");
  EXPECT_EQ(KV_GetFileSize((temp.File("missing")).c_str()), 0);
  EXPECT_EQ(KV_FileSizeText(temp.File("missing")), "0b");

  // A sparse 5 GB file: the 32-bit size must not wrap to a small positive number.
  const std::string big = temp.File("big");
  // 5 × 2^30 = 5368709120 bytes is past the 2^31 − 1 a signed 32-bit size holds. Moving the
  // pointer and setting the end of file gives the file that length without writing data. A volume
  // that refuses the size skips the test instead of failing it.
  HANDLE file = CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 5LL * 1024 * 1024 * 1024;
  const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  if (!sized) GTEST_SKIP() << "no room for a sparse 5 GB file here";
  // A size too large for the return type comes back negative, and the size text for it is ">2gb".
  EXPECT_LT(KV_GetFileSize(big.c_str()), 0);
  EXPECT_EQ(KV_FileSizeText(big), ">2gb");
}

// Each lone "\n" and each lone "\r" becomes "\r\n", while an existing "\r\n" pair is kept and not
// doubled. The empty text writes an empty file.
TEST(SaveTextToFile, WritesCrLfLineEnds) {
  TempFolder temp;
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb", "a\r\nb"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"\r\nx\r\n", "\r\nx\r\n"},
      {"", ""},
      {"one line", "one line"},
  };
  for (const auto& c : cases) {
    const std::string path = temp.File("out.txt");
    EXPECT_TRUE(KV_SaveTextToFile(c.first, path));
    EXPECT_EQ(ReadFileBytes(path), c.second);
  }
  // A 1000-byte file shows that saving replaces the whole file and does not just write over its
  // start.
  ASSERT_TRUE(WriteFileBytes(temp.File("long.txt"), std::string(1000, 'z')));
  EXPECT_TRUE(KV_SaveTextToFile("short", temp.File("long.txt")));  // truncated, not overlaid
  EXPECT_EQ(ReadFileBytes(temp.File("long.txt")), "short");

  // An empty path gives false. So does a path through folders that do not exist, which are not
  // made, and a folder path with a trailing backslash.
  EXPECT_FALSE(KV_SaveTextToFile("x", ""));
  EXPECT_FALSE(KV_SaveTextToFile("x", temp.File("no\\such\\folder\\x.txt")));
  EXPECT_FALSE(KV_SaveTextToFile("x", temp.Path() + "\\"));
}

// The query installed through KV_SetModuleFileNameQuery lets the test try drive roots, shares and
// paths past MAX_PATH. Changing g_fakeModule between calls changes the result, so the query is
// made on each call.
std::string g_fakeModule;
std::string FakeModule() { return g_fakeModule; }

TEST(ExeDirectory, ProgramFolderWithOneTrailingBackslash) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string expected = module;
  // The real module path is cut just after its last backslash, so the expected folder keeps one
  // trailing backslash; "C:\Prog.exe" would give "C:\".
  expected.resize(expected.rfind('\\') + 1);
  EXPECT_EQ(KV_GetExeDirectory(), expected);
  EXPECT_EQ(KV_GetExeDirectory(""), expected);
  // A subfolder name is appended with its own trailing backslash, and an empty name gives the bare
  // folder.
  EXPECT_EQ(KV_GetExeDirectory("Books"), expected + "Books\\");

  KV_SetModuleFileNameQuery(FakeModule);
  g_fakeModule = "C:\\Prog.exe";
  EXPECT_EQ(KV_GetExeDirectory(), "C:\\");
  g_fakeModule = "\\\\server\\share\\Quotes\\q.exe";
  EXPECT_EQ(KV_GetExeDirectory(), "\\\\server\\share\\Quotes\\");
  g_fakeModule = "C:\\" + std::string(300, 'd') + "\\q.exe";  // longer than MAX_PATH: kept whole
  EXPECT_EQ(KV_GetExeDirectory("Books"), "C:\\" + std::string(300, 'd') + "\\Books\\");
  // Passing nullptr puts the real module query back, as the last check against the real folder
  // shows.
  KV_SetModuleFileNameQuery(nullptr);
  EXPECT_EQ(KV_GetExeDirectory(), expected);
}

// A character with no ANSI form must not turn into '?' or a best-fit look-alike:
// either name leads nowhere. (Written for the Western code page the tests run in.)
TEST(AnsiNames, OnlyExactRoundTripsCount) {
  // The expected '?' and 0xE9 bytes are those of code page 1252, so under any other code page the
  // test is skipped.
  if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
  struct Case {
    const wchar_t* wide;
    bool exact;
    const char* ansi;
  } cases[] = {
      {L"Books", true, "Books"},
      {L"caf\x00e9.txt", true, "caf\xe9.txt"},
      {L"", true, ""},
      {L"pf dir \x03a9\x00e9", false, "pf dir ?\xe9"},  // no 'O' for the Omega
      {L"\x0446\x0438\x0442\x0430\x0442\x044b.txt", false, "??????.txt"},
      {L"\x540d\x8a00.txt", false, "??.txt"},
  };
  // The return value tells whether the text survived conversion unchanged, but ansi is filled
  // either way. In these cases each character the code page lacks becomes '?'. The Omega must give
  // '?' and not a best-fit 'O', and the empty string converts exactly.
  for (const Case& c : cases) {
    std::string ansi;
    EXPECT_EQ(KV_ToAnsiExact(c.wide, ansi), c.exact) << c.ansi;
    EXPECT_EQ(ansi, c.ansi);
  }
}

// A program folder whose name is outside the code page is used by its short
// name; one that has none (here: no such folder) is reported unusable.
TEST(ExeDirectory, FolderOutsideTheCodePageIsUsedByItsShortName) {
  TempFolder temp;
  std::string found, missing;
  bool usable = false, missingUsable = true;
  std::wstring folder;
  {
    // Every query that depends on the program folder is made inside this block while program
    // exists; the results are checked after it is gone. A volume without short names skips the
    // test.
    WideProgramFolder program(temp);
    ASSERT_TRUE(program.Made());
    if (!HasShortName(program.Folder())) GTEST_SKIP() << kNoShortNames;
    folder = program.Folder();
    // found is the ANSI path through the short name. A file written through it is then looked up
    // by the wide long name, which proves that both name the same folder.
    found = KV_GetExeDirectory("Books");
    usable = KV_ExeDirectoryUsable();
    // A folder that does not exist has no short name, so the directory must be reported unusable,
    // and its text carries '?' for the Omega.
    WideProgramFolder::Report(L"C:\\no such folder \x03a9\\Orvane.exe");
    missing = KV_GetExeDirectory();
    missingUsable = KV_ExeDirectoryUsable();
  }

  EXPECT_TRUE(usable);
  ASSERT_TRUE(KV_CreateDirectories(found)) << found;
  ASSERT_TRUE(WriteFileBytes(found + "probe.txt", "x"));
  EXPECT_NE(GetFileAttributesW((folder + L"\\Books\\probe.txt").c_str()), INVALID_FILE_ATTRIBUTES)
      << found;
  EXPECT_FALSE(missingUsable);
  EXPECT_EQ(missing.find('O'), std::string::npos) << missing;  // no look-alike either
  EXPECT_NE(missing.find('?'), std::string::npos) << missing;
}

// The tests' own temporary folder: a temp folder that cannot hold one ends the
// search at once with an error instead of trying names for ever.
TEST(TestTools, TempFolderThatCannotBeMadeFailsAtOnce) {
  // TMP is saved and later put back, or removed again with nullptr if it was unset, so the
  // TempFolder below and later tests get the real temp folder. While TMP points at an unmapped
  // drive, the constructor must throw std::runtime_error.
  char saved[MAX_PATH + 1] = {};
  const bool had = GetEnvironmentVariableA("TMP", saved, sizeof saved) > 0;
  SetEnvironmentVariableA("TMP", (UnmappedDrive() + "\\nowhere\\").c_str());
  EXPECT_THROW(TempFolder folder, std::runtime_error);
  SetEnvironmentVariableA("TMP", had ? saved : nullptr);
  TempFolder folder;
  EXPECT_TRUE(IsFolder(folder.Path()));
}

}  // namespace
