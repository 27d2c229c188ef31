// The configuration folder: ConfigDir.ini, the probe, the settings copy and
// the VirtualStore clean-up. The shell folders, the Windows version and the
// program's file name go through seams so that every rule can be reached.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <map>
#include <string>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"
#include "file_checks.h"
#include "tests/support/TextEncodings.h"

namespace {

std::map<int, std::string> g_folders;
std::string FakeFolder(int csidl) {
  auto it = g_folders.find(csidl);
  return it == g_folders.end() ? std::string() : it->second;
}
int g_osMajor = 6;
int FakeOsMajor() { return g_osMajor; }
std::string g_module;
std::string FakeModule() { return g_module; }
std::wstring g_wideDocuments;
std::wstring WideDocuments(int csidl) {
  return csidl == CSIDL_PERSONAL ? g_wideDocuments : std::wstring();
}

// A program folder below a fake Program Files, a fake documents folder and profile.
class ConfigDir : public ::testing::Test {
 protected:
  void SetUp() override {
    programFiles = temp.File("pf");
    program = programFiles + "\\Veldmark\\Orvane\\";
    documents = temp.File("docs");
    profile = temp.File("profile");
    ASSERT_TRUE(KV_CreateDirectories(program));
    ASSERT_TRUE(KV_CreateDirectories(documents));
    ASSERT_TRUE(KV_CreateDirectories(profile));
    g_folders = {{CSIDL_PERSONAL, documents},
                 {CSIDL_PROGRAM_FILES, programFiles},
                 {CSIDL_PROFILE, profile},
                 {CSIDL_APPDATA, temp.File("appdata")}};
    g_osMajor = 6;
    g_module = program + "Orvane.exe";
    KV_SetSpecialFolderLookup(FakeFolder);
    KV_SetOsMajorVersionQuery(FakeOsMajor);
    KV_SetModuleFileNameQuery(FakeModule);
    defaultFolder = documents + "\\Veldmark\\Orvane\\";
    shadow = profile + "\\AppData\\Local\\VirtualStore\\Program Files\\Veldmark\\Orvane\\Orvane.ini";
  }
  void TearDown() override {
    KV_SetSpecialFolderLookup(nullptr);
    KV_SetWideSpecialFolderLookup(nullptr);
    KV_SetOsMajorVersionQuery(nullptr);
    KV_SetModuleFileNameQuery(nullptr);
    if (!savedAppData.empty()) SetEnvironmentVariableA("APPDATA", savedAppData.c_str());
  }

  void WriteConfig(const std::string& content, const char* name = "ConfigDir.ini") {
    ASSERT_TRUE(WriteFileBytes(program + name, content));
  }
  // Resolves with the main form's arguments; returns the folder.
  std::string Resolve(bool* result = nullptr, bool create = true) {
    std::string folder;
    const bool ok = KV_GetConfigDirectory(program, folder, create, "Orvane", "Veldmark\\Orvane",
                                          portable);
    if (result != nullptr) *result = ok;
    return folder;
  }
  void SetAppData(const std::string& value) {
    char saved[MAX_PATH] = {};
    if (savedAppData.empty() && GetEnvironmentVariableA("APPDATA", saved, MAX_PATH) > 0) {
      savedAppData = saved;
    }
    SetEnvironmentVariableA("APPDATA", value.c_str());
  }
  void MakeShadow(const std::string& content) {
    ASSERT_TRUE(KV_CreateDirectories(KV_ParentFolderOf(shadow)));
    ASSERT_TRUE(WriteFileBytes(shadow, content));
  }
  static std::string KV_ParentFolderOf(const std::string& path) {
    return path.substr(0, path.rfind('\\'));
  }
  static void SetWriteTime(const std::string& path, int unixSeconds) {
    FILETIME stamp;
    KV_UnixTimeToFileTime(unixSeconds, &stamp);
    HANDLE file = KV_OpenFileForAttributes(path.c_str(), true);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &stamp);
    CloseHandle(file);
  }

  TempFolder temp;
  std::string programFiles, program, documents, profile, defaultFolder, shadow, savedAppData;
  bool portable = true;
};

TEST_F(ConfigDir, DefaultIsDocumentsSubFolderCreated) {
  bool ok = false;
  EXPECT_EQ(Resolve(&ok), defaultFolder);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(portable);
  EXPECT_TRUE(IsFolder(defaultFolder));
}

// A user profile named outside the code page: the documents folder is reached by
// its short name, not one with '?' that leads nowhere, and the configuration folder
// is made below it. A folder with neither form counts as one without a path.
TEST_F(ConfigDir, DocumentsOutsideTheCodePageUsedByItsShortName) {
  const std::wstring wide = Widen(temp.Path()) + L"\\\x0414\x043c\x0438\x0442\x0440\x0438\x0439";
  ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
  if (!HasShortName(wide)) GTEST_SKIP() << kNoShortNames;
  g_wideDocuments = wide;
  KV_SetSpecialFolderLookup(nullptr);  // the real lookup, over the wide seam
  KV_SetWideSpecialFolderLookup(WideDocuments);
  bool ok = false;
  const std::string folder = Resolve(&ok);
  EXPECT_TRUE(ok) << folder;
  EXPECT_EQ(folder.find('?'), std::string::npos) << folder;
  ASSERT_TRUE(WriteFileBytes(folder + "probe.txt", "x"));
  EXPECT_NE(GetFileAttributesW((wide + L"\\Veldmark\\Orvane\\probe.txt").c_str()),
            INVALID_FILE_ATTRIBUTES)
      << folder;

  g_wideDocuments = L"C:\\no such folder \x0414";
  EXPECT_EQ(KV_GetSpecialFolderPath(CSIDL_PERSONAL, "\\a"), "\\a");
}

TEST_F(ConfigDir, OlderWindowsUsesProgramFolderElseFallback) {
  g_osMajor = 5;
  bool ok = false;
  EXPECT_EQ(Resolve(&ok), program);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(portable);

  // A folder named like the probe file makes the program folder unwritable.
  ASSERT_TRUE(CreateDirectoryA((program + "testing_configdir_writability.dat").c_str(), nullptr));
  EXPECT_EQ(Resolve(&ok), defaultFolder);
  EXPECT_FALSE(ok);  // the fallback is not created here
  EXPECT_FALSE(IsFolder(defaultFolder));
  ASSERT_TRUE(KV_CreateDirectories(defaultFolder));
  EXPECT_EQ(Resolve(&ok), defaultFolder);
  EXPECT_TRUE(ok);
}

TEST_F(ConfigDir, PortableKey) {
  const std::pair<std::string, bool> cases[] = {
      {"PORTABLE=1\r\n", true},      {"PORTABLE=false\n", false}, {"PORTABLE=FALSE", false},
      {"PORTABLE=False\n", true},    {"PORTABLE\n", true},        {"PORTABLE=\n", true},
      {"portable=1\n", false},       {"PORTABLE=0\n", true},      {"// PORTABLE=1\n", false},
      {"[Options]\nPORTABLE = yes\n", true},
      // Notepad's "UTF-8 with BOM": the mark is no part of the key.
      {"\xEF\xBB\xBFPORTABLE=true\r\n", true},
  };
  for (const auto& c : cases) {
    WriteConfig(c.first);
    const std::string folder = Resolve();
    EXPECT_EQ(portable, c.second) << c.first;
    EXPECT_EQ(folder, c.second ? program : defaultFolder) << c.first;
  }
}

TEST_F(ConfigDir, PortableProgramFolderNotWritableFallsBackButStaysPortable) {
  WriteConfig("PORTABLE=1\n");
  ASSERT_TRUE(CreateDirectoryA((program + "testing_configdir_writability.dat").c_str(), nullptr));
  ASSERT_TRUE(KV_CreateDirectories(defaultFolder));
  bool ok = false;
  EXPECT_EQ(Resolve(&ok), defaultFolder);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(portable);
}

TEST_F(ConfigDir, ConfigDirValues) {
  SetAppData(temp.File("appdata"));
  const std::string programNoSlash = program.substr(0, program.size() - 1);
  const std::pair<std::string, std::string> cases[] = {
      {"CONFIGDIR=.", program},
      {"CONFIGDIR=.\\Settings", program + "Settings\\"},
      {"CONFIGDIR=%APPDATA%", temp.File("appdata\\Veldmark\\Orvane\\")},
      {"CONFIGDIR=%APPDATA%\\MyQuotes", temp.File("appdata\\MyQuotes\\")},
      {"CONFIGDIR=%EXEDIR%Data", program + "Data\\"},
      {"CONFIGDIR=%APPDIR%\\Data", programNoSlash + "\\Data\\"},
      {"CONFIGDIR=" + (temp.File("plain\\x")), temp.File("plain\\x\\")},
      {"CONFIGDIR=%Drives%", defaultFolder},  // expands to nothing: default stays
      {"CONFIGDIR=", defaultFolder},
      {"//CONFIGDIR=" + (temp.File("c1")) + "\nCONFIGDIR=" + (temp.File("c2")), temp.File("c2\\")},
      {"CONFIGDIR=" + (temp.File("first")) + "\nCONFIGDIR=" + (temp.File("second")), temp.File("first\\")},
      {"CONFIGDIR=" + (temp.File("caf\xE9")), temp.File("caf\xE9\\")},
      {"\xEF\xBB\xBF" "CONFIGDIR=" + (temp.File("marked")), temp.File("marked\\")},
      {"CONFIGDIR=" + UnmappedDrive() + "\\nowhere", defaultFolder},
      // The value ends at a NUL byte: what follows it (here a final '%') is not read.
      {"CONFIGDIR=" + (temp.File("nul")) + std::string("\0x%", 3), temp.File("nul\\")},
  };
  for (const auto& c : cases) {
    WriteConfig(c.first);
    bool ok = false;
    EXPECT_EQ(Resolve(&ok), c.second) << c.first;
    EXPECT_TRUE(ok) << c.first;
    EXPECT_TRUE(IsFolder(c.second)) << c.first;
    EXPECT_FALSE(portable) << c.first;
  }
}

// "ConfigDir.ini" as an editor saves it, in every encoding: the keys are read (a
// portable copy stays portable) and the folder is the one named, not one named
// after the bytes of another encoding.
TEST_F(ConfigDir, EveryEncodingReadsAsTheSameText) {
  const std::wstring zoe = Widen(temp.Path()) + L"\\Zo\x00eb";  // in the Western code page
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    SCOPED_TRACE(encoding.name);
    WriteConfig(encoding.encode(L"// mine\r\nPORTABLE=true\r\n"));
    EXPECT_EQ(Resolve(), program);
    EXPECT_TRUE(portable);
    WriteConfig(encoding.encode(L"CONFIGDIR=" + zoe + L"\r\nKEY=" + encodings::kSample + L"\r\n"));
    std::string value;
    EXPECT_TRUE(KV_ReadKeyValueFromFile(program + "ConfigDir.ini", "KEY", value));
    EXPECT_EQ(value, encodings::Ansi(encodings::kSample));
    EXPECT_EQ(Resolve(), encodings::Ansi(zoe) + "\\");
    EXPECT_FALSE(portable);
    EXPECT_NE(GetFileAttributesW(zoe.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryW(zoe.c_str());
  }
}

// A folder named outside the code page (in a Unicode "ConfigDir.ini") is made and
// used by its short name; where it has none, the default folder is used and the
// folder named for the user to hear of.
TEST_F(ConfigDir, FolderOutsideTheCodePageUsedByItsShortName) {
  const std::wstring named = Widen(temp.Path()) + L"\\\x0414\x0430\x043d\x043d\x044b\x0435\\Orvane";
  for (const std::string& file : {"\xEF\xBB\xBF" + encodings::Utf8(L"CONFIGDIR=" + named),
                                  "\xFF\xFE" + encodings::Utf16(L"CONFIGDIR=" + named + L"\r\n", true)}) {
    WriteConfig(file);
    std::string unusable = "junk";
    CreateDirectoryW(named.substr(0, named.rfind(L'\\')).c_str(), nullptr);
    if (!HasShortName(named.substr(0, named.rfind(L'\\')))) GTEST_SKIP() << kNoShortNames;
    std::string folder;
    EXPECT_TRUE(KV_GetConfigDirectory(program, folder, true, "Orvane", "Veldmark\\Orvane", portable,
                                      &unusable));
    EXPECT_EQ(unusable, "");
    EXPECT_EQ(folder.find('?'), std::string::npos) << folder;
    ASSERT_TRUE(WriteFileBytes(folder + "probe.txt", "x"));
    EXPECT_NE(GetFileAttributesW((named + L"\\probe.txt").c_str()), INVALID_FILE_ATTRIBUTES) << folder;
  }
  // A volume without short names.
  KV_SetShortNameHook([](WIN32_FIND_DATAW& found) { found.cAlternateFileName[0] = L'\0'; });
  std::string unusable, folder;
  KV_GetConfigDirectory(program, folder, true, "Orvane", "Veldmark\\Orvane", portable, &unusable);
  KV_SetShortNameHook(nullptr);
  EXPECT_EQ(folder, defaultFolder);
  EXPECT_EQ(unusable, encodings::Ansi(named) + "\\");
  EXPECT_NE(unusable.find('?'), std::string::npos) << unusable;
}

TEST_F(ConfigDir, BareVariableNamingTheProductGetsNothingAppended) {
  SetAppData(temp.File("OrvaneData"));
  WriteConfig("CONFIGDIR=%APPDATA%\n");
  EXPECT_EQ(Resolve(), temp.File("OrvaneData\\"));
}

TEST_F(ConfigDir, CreateFalseLeavesFolderAsNamed) {
  WriteConfig("CONFIGDIR=" + (temp.File("notmade")));
  bool ok = true;
  EXPECT_EQ(Resolve(&ok, false), defaultFolder);  // not writable: documents fallback
  EXPECT_FALSE(ok);
  EXPECT_FALSE(IsFolder(temp.File("notmade")));
}

TEST_F(ConfigDir, DefaultFileUsedOnlyWithoutConfigDirIni) {
  WriteConfig("CONFIGDIR=" + (temp.File("fromdefault")), "ConfigDir_Default.ini");
  EXPECT_EQ(Resolve(), temp.File("fromdefault\\"));
  WriteConfig("CONFIGDIR=" + (temp.File("fromini")));
  EXPECT_EQ(Resolve(), temp.File("fromini\\"));
  WriteConfig("", "ConfigDir.ini");
  EXPECT_EQ(Resolve(), defaultFolder);  // an empty ConfigDir.ini still wins
}

TEST_F(ConfigDir, ProgramFolderOnShareAlwaysReadsConfigDirIni) {
  // Drive-less paths count as existing, so the default file is never tried.
  std::string folder;
  KV_GetConfigDirectory("\\\\nosuchserver\\share\\", folder, false, "Orvane", "Veldmark\\Orvane",
                        portable);
  EXPECT_FALSE(portable);
  EXPECT_EQ(folder, defaultFolder);
}

TEST_F(ConfigDir, ReadKeyValueLineRules) {
  struct Case {
    std::string content, key;
    bool found;
    std::string value;
  } cases[] = {
      {"A=1\r\nKEY = some value \r\n", "KEY", true, "some value"},
      {"KEY=last line without break", "KEY", true, "last line without break"},
      {"KEY=x=y", "KEY", true, "x=y"},
      {"KEY=\"quoted = text\"", "KEY", true, "\"quoted = text\""},
      {"\"K=EY\"=v", "\"K=EY\"", true, "v"},
      {"KEY=one\nKEY=two", "KEY", true, "one"},
      {"key=lower", "KEY", false, ""},
      {"//KEY=comment\n", "KEY", false, ""},
      {" //KEY=not a comment", "//KEY", true, "not a comment"},
      {"K=\n", "K", false, ""},     // two bytes left: skipped
      {"K=v\n", "K", true, "v"},
      {"KEY=caf\xE9\t \r\n", "KEY", true, "caf\xE9"},
      {"KEY\n", "KEY", true, ""},
      {std::string("KEY=ab\0cd\n", 10), "KEY", true, "ab"},
      // The rest of an over-long line is dropped, never read as a line of its own.
      {std::string(2022, 'a') + "KEY=hidden\nB=2", "KEY", false, ""},
      {"KEY=" + std::string(2100, 'v') + "\n", "KEY", true, std::string(2018, 'v')},
      {"", "KEY", false, ""},
      // A UTF-8 byte-order mark is skipped at the start of the file only.
      {"\xEF\xBB\xBFKEY=v", "KEY", true, "v"},
      {"\xEF\xBB\xBF//KEY=comment\nKEY=w", "KEY", true, "w"},
      {"A=1\n\xEF\xBB\xBFKEY=v", "KEY", false, ""},
      {"\xEF\xBB\xBF", "KEY", false, ""},
      {"\xEF\xBBKEY=v", "\xEF\xBBKEY", true, "v"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(folder.File("c.ini"), c.content));
    std::string value = "junk";
    EXPECT_EQ(KV_ReadKeyValueFromFile(folder.File("c.ini"), c.key, value), c.found) << c.content;
    EXPECT_EQ(value, c.value) << c.content;
  }
  std::string value = "junk";
  EXPECT_FALSE(KV_ReadKeyValueFromFile(folder.File("missing.ini"), "KEY", value));
  EXPECT_EQ(value, "");
}

TEST_F(ConfigDir, ProbeEmptiesAndDeletesExistingFile) {
  ASSERT_TRUE(WriteFileBytes(temp.File("testing_configdir_writability.dat"), "old"));
  EXPECT_TRUE(KV_IsFolderWritable(temp.Path() + "\\"));
  EXPECT_FALSE(IsFile(temp.File("testing_configdir_writability.dat")));
  EXPECT_FALSE(KV_IsFolderWritable(temp.File("missing\\")));
  EXPECT_FALSE(KV_IsFolderWritable(UnmappedDrive() + "\\"));
}

TEST_F(ConfigDir, OsVersionSeam) {
  KV_SetOsMajorVersionQuery(nullptr);
  EXPECT_TRUE(KV_OSIsVistaOrLater());  // Wine reports 6.1
  KV_SetOsMajorVersionQuery(FakeOsMajor);
  g_osMajor = 5;
  EXPECT_FALSE(KV_OSIsVistaOrLater());
  g_osMajor = 10;
  EXPECT_TRUE(KV_OSIsVistaOrLater());
}

TEST_F(ConfigDir, CopySettingsIntoConfigFolder) {
  const std::string config = temp.File("config");
  // No settings file in the program folder: nothing to do.
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_FALSE(IsFolder(config));

  ASSERT_TRUE(WriteFileBytes(program + "Orvane.ini", "shipped"));
  EXPECT_FALSE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, false));
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_EQ(ReadFileBytes(config + "\\Orvane.ini"), "shipped");

  // Already there: kept as the user has it.
  ASSERT_TRUE(WriteFileBytes(config + "\\Orvane.ini", "mine"));
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_EQ(ReadFileBytes(config + "\\Orvane.ini"), "mine");

  // Same folder, empty program folder (the executable's) and an uncreatable folder.
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", program, true));
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing("", "Orvane.ini", program, true));
  EXPECT_FALSE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini",
                                               UnmappedDrive() + "\\cfg", true));
}

TEST_F(ConfigDir, VirtualStoreCopyIsNeverLost) {
  const std::string config = temp.File("config");
  const std::string destination = config + "\\Orvane.ini";

  // Only the VirtualStore copy: it becomes the settings file, then goes.
  MakeShadow("user settings");
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_EQ(ReadFileBytes(destination), "user settings");
  EXPECT_FALSE(IsFile(shadow));

  // Copy newer than the shipped file: the copy wins.
  ASSERT_TRUE(KV_DeleteFile(destination));
  ASSERT_TRUE(WriteFileBytes(program + "Orvane.ini", "shipped"));
  SetWriteTime(program + "Orvane.ini", 1000000000);
  MakeShadow("newer user settings");
  SetWriteTime(shadow, 1100000000);
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_EQ(ReadFileBytes(destination), "newer user settings");
  EXPECT_FALSE(IsFile(shadow));

  // Shipped file newer: it is copied; the differing copy stays where it is.
  ASSERT_TRUE(KV_DeleteFile(destination));
  MakeShadow("older user settings");
  SetWriteTime(shadow, 900000000);
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_EQ(ReadFileBytes(destination), "shipped");
  EXPECT_TRUE(IsFile(shadow));

  // Settings already in the configuration folder: a differing copy stays, an equal one goes.
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_TRUE(IsFile(shadow));
  MakeShadow("shipped");
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_FALSE(IsFile(shadow));

  // Portable (configuration folder = program folder) or no configuration folder: copy kept.
  MakeShadow("portable settings");
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", program, true));
  EXPECT_TRUE(IsFile(shadow));
  EXPECT_FALSE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", UnmappedDrive() + "\\c", true));
  EXPECT_TRUE(IsFile(shadow));

  // Only the copy, and it cannot be brought over (a folder in the way, no
  // configuration folder): true as without any file, and the copy stays.
  ASSERT_TRUE(KV_DeleteFile(program + "Orvane.ini"));
  ASSERT_TRUE(KV_DeleteFile(destination));
  ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", config, true));
  EXPECT_TRUE(IsFile(shadow));
  EXPECT_TRUE(KV_CopyFileToConfigDirIfMissing(program, "Orvane.ini", UnmappedDrive() + "\\c", true));
  EXPECT_TRUE(IsFile(shadow));
  EXPECT_EQ(ReadFileBytes(shadow), "portable settings");
}

TEST_F(ConfigDir, EnsureSubfolderAndSeed) {
  const std::string base = temp.File("base");
  EXPECT_TRUE(KV_EnsureConfigSubfolder("Books", base, ""));
  EXPECT_TRUE(IsFolder(base + "\\Books"));
  ASSERT_TRUE(WriteFileBytes(base + "\\Books\\keep.txt", "k"));
  EXPECT_TRUE(KV_EnsureConfigSubfolder("Books", base + "\\", ""));
  EXPECT_EQ(ReadFileBytes(base + "\\Books\\keep.txt"), "k");
  EXPECT_FALSE(KV_EnsureConfigSubfolder("Books", UnmappedDrive() + "\\x", ""));

  // Seeding a newly made folder: files and sub-folders copied, nothing overwritten.
  const std::string seed = temp.File("seed");
  ASSERT_TRUE(KV_CreateDirectories(seed + "\\Books\\Sub"));
  ASSERT_TRUE(WriteFileBytes(seed + "\\Books\\a.txt", "seed a"));
  ASSERT_TRUE(WriteFileBytes(seed + "\\Books\\Sub\\b.txt", "seed b"));
  const std::string fresh = temp.File("fresh");
  EXPECT_TRUE(KV_EnsureConfigSubfolder("Books", fresh, seed));
  EXPECT_EQ(ReadFileBytes(fresh + "\\Books\\a.txt"), "seed a");
  EXPECT_EQ(ReadFileBytes(fresh + "\\Books\\Sub\\b.txt"), "seed b");

  const std::string target = temp.File("target");
  ASSERT_TRUE(KV_CreateDirectories(target));
  ASSERT_TRUE(WriteFileBytes(target + "\\a.txt", "mine"));
  EXPECT_TRUE(KV_SeedFolderCopy(seed + "\\Books", target));
  EXPECT_EQ(ReadFileBytes(target + "\\a.txt"), "mine");
  EXPECT_EQ(ReadFileBytes(target + "\\Sub\\b.txt"), "seed b");
  EXPECT_TRUE(KV_SeedFolderCopy(temp.File("nosuch"), target));
}

TEST(ConfigDirShell, RealDocumentsFolderWithoutCreating) {
  PIDLIST_ABSOLUTE items = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items)));
  char documents[MAX_PATH + 1] = {};
  SHGetPathFromIDListA(items, documents);
  CoTaskMemFree(items);
  std::string expected = documents;
  KV_AddTrailingSlash(expected);
  expected += "KvutilsTestCompany\\KvutilsTestProduct\\";
  TempFolder program;
  std::string folder;
  bool portable = true;
  KV_GetConfigDirectory(program.Path(), folder, false, "KvutilsTestProduct",
                        "KvutilsTestCompany\\KvutilsTestProduct", portable);
  EXPECT_EQ(folder, expected);
  EXPECT_FALSE(portable);
}

}  // namespace
