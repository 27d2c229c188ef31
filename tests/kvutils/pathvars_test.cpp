// Path variables: environment, special-folder and program tokens.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <map>
#include <string>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"
#include "file_checks.h"

namespace {

// The shell is asked directly, apart from the library's lookup hook, to get the expected folder.
// The result is empty if the folder has no location or no file-system path, and the item list is
// freed with CoTaskMemFree.
std::string ShellFolder(int csidl) {
  PIDLIST_ABSOLUTE items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items))) return std::string();
  char path[MAX_PATH + 1] = {};
  const BOOL ok = SHGetPathFromIDListA(items, path);
  CoTaskMemFree(items);
  return ok ? path : "";
}

// A CSIDL missing from g_folders gives an empty path, which is what the fallback cases rely on.
std::map<int, std::string> g_folders;
std::string FakeFolder(int csidl) {
  auto it = g_folders.find(csidl);
  return it == g_folders.end() ? std::string() : it->second;
}
std::string g_module;
std::string FakeModule() { return g_module; }

// Restores the seams and environment variables a test changed.
class PathVars : public ::testing::Test {
 protected:
  // The hooks are global, so each test's lookups and fake folders are undone here. Each variable
  // set through SetVariable is removed again; variables cleared directly with
  // SetEnvironmentVariableA are not tracked.
  void TearDown() override {
    KV_SetSpecialFolderLookup(nullptr);
    KV_SetModuleFileNameQuery(nullptr);
    g_folders.clear();
    for (const std::string& name : setVariables_) SetEnvironmentVariableA(name.c_str(), nullptr);
  }
  void SetVariable(const std::string& name, const std::string& value) {
    SetEnvironmentVariableA(name.c_str(), value.c_str());
    setVariables_.push_back(name);
  }
  void FakeProgram(const std::string& module) {
    g_module = module;
    KV_SetModuleFileNameQuery(FakeModule);
  }

 private:
  std::vector<std::string> setVariables_;
};

// Without a '%', both layers return false and leave the text as it was, and the empty text also
// gives false.
TEST_F(PathVars, TextWithoutPercentIsLeftAlone) {
  std::string text = "C:\\Books\\x.txt";
  EXPECT_FALSE(KV_LaunchFileReplace_Folders(text));
  EXPECT_FALSE(KV_LaunchFileReplace_Specials(text));
  EXPECT_EQ(text, "C:\\Books\\x.txt");
  EXPECT_EQ(KV_LaunchFileReplaceEnvVars("C:\\Books\\x.txt"), "C:\\Books\\x.txt");
  std::string empty;
  EXPECT_FALSE(KV_LaunchFileReplace_Specials(empty));
}

// Folder tokens match only in their exact case, so %mydocuments% is left alone. CSIDL_DRIVES has
// no file-system path, so its token is replaced by nothing.
TEST_F(PathVars, ShellFoldersCaseSensitiveTokens) {
  const std::string documents = ShellFolder(CSIDL_PERSONAL);
  ASSERT_FALSE(documents.empty());
  std::string text = "%MYDOCUMENTS%\\Veldmark\\Orvane\\";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(text));
  EXPECT_EQ(text, documents + "\\Veldmark\\Orvane\\");

  std::string lower = "%mydocuments%\\x";
  EXPECT_FALSE(KV_LaunchFileReplace_Folders(lower));
  EXPECT_EQ(lower, "%mydocuments%\\x");

  std::string drives = "%Drives%\\x";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(drives));
  EXPECT_EQ(drives, "\\x");

  EXPECT_EQ(KV_GetSpecialFolderPath(CSIDL_PERSONAL, "\\a"), documents + "\\a");
  EXPECT_EQ(KV_GetSpecialFolderPath(CSIDL_DRIVES, "\\a"), "\\a");
}

// When the lookup gives an empty path, %COMMONAPPDATA% falls back to the personal documents
// folder. The last argument of KV_ReplaceSpecialFolderToken names the fallback CSIDL, and -1 gives
// none.
TEST_F(PathVars, FallbackFolderOnlyForEmptyPath) {
  KV_SetSpecialFolderLookup(FakeFolder);
  g_folders = {{CSIDL_PERSONAL, "D:\\Docs"}, {CSIDL_COMMON_APPDATA, "D:\\All"}};
  std::string text = "%COMMONAPPDATA%\\Veldmark\\DoRevazod\\";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(text));
  EXPECT_EQ(text, "D:\\All\\Veldmark\\DoRevazod\\");

  g_folders.erase(CSIDL_COMMON_APPDATA);
  text = "%COMMONAPPDATA%\\Veldmark\\DoRevazod\\";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(text));
  EXPECT_EQ(text, "D:\\Docs\\Veldmark\\DoRevazod\\");

  // No fallback for this row: the token goes, the rest stays.
  text = "%MyPictures%\\p";
  EXPECT_TRUE(KV_ReplaceSpecialFolderToken(text, "%MyPictures%", CSIDL_MYPICTURES, -1));
  EXPECT_EQ(text, "\\p");
  text = "none here";
  EXPECT_FALSE(KV_ReplaceSpecialFolderToken(text, "%MyPictures%", CSIDL_MYPICTURES, -1));
}

// %APPDATA% is both an environment variable and a folder token. The environment layer matches
// names in any case and wins, while the folder layer alone uses the folder. PROFILE is unset, so
// the environment call goes on to the folder lookup and gives F:\Profile.
TEST_F(PathVars, EnvironmentLayerComesFirst) {
  KV_SetSpecialFolderLookup(FakeFolder);
  g_folders = {{CSIDL_APPDATA, "F:\\FolderAppData"}, {CSIDL_PROFILE, "F:\\Profile"}};
  SetVariable("APPDATA", "E:\\EnvAppData");
  SetEnvironmentVariableA("PROFILE", nullptr);

  EXPECT_EQ(KV_LaunchFileReplaceEnvVars("%APPDATA%\\x"), "E:\\EnvAppData\\x");
  EXPECT_EQ(KV_LaunchFileReplaceEnvVars("%appdata%\\x"), "E:\\EnvAppData\\x");  // any case
  std::string folders = "%APPDATA%\\x";
  KV_LaunchFileReplace_Folders(folders);
  EXPECT_EQ(folders, "F:\\FolderAppData\\x");
  EXPECT_EQ(KV_LaunchFileReplaceEnvVars("%PROFILE%\\y"), "F:\\Profile\\y");
}

// Every occurrence of the token is replaced. An unset variable is replaced by nothing and still
// reports true. "%%" is not taken as a token, and a token absent from the text gives false.
TEST_F(PathVars, EnvironmentTokens) {
  SetVariable("KVTEST_VAR", "value");
  std::string text = "a%KVTEST_VAR%b%KVTEST_VAR%";
  EXPECT_TRUE(KV_ReplaceEnvVarToken(text, "%KVTEST_VAR%"));
  EXPECT_EQ(text, "avaluebvalue");

  text = "x%KVTEST_UNSET%y";
  SetEnvironmentVariableA("KVTEST_UNSET", nullptr);
  EXPECT_TRUE(KV_ReplaceEnvVarToken(text, "%KVTEST_UNSET%"));
  EXPECT_EQ(text, "xy");

  text = "a%%b";
  EXPECT_FALSE(KV_ReplaceEnvVarToken(text, "%%"));
  EXPECT_EQ(text, "a%%b");
  EXPECT_FALSE(KV_ReplaceEnvVarToken(text, "%KVTEST_VAR%"));

  // Long values are never cut short.
  const std::string longValue = "C:\\" + std::string(3000, 'v');
  // A value of 3000 characters is far past MAX_PATH, and two such values in one text must come
  // back as all 6000 characters.
  SetVariable("KVTEST_LONG", longValue);
  text = "%KVTEST_LONG%\\z";
  EXPECT_TRUE(KV_ReplaceEnvVarToken(text, "%KVTEST_LONG%"));
  EXPECT_EQ(text, longValue + "\\z");
  SetVariable("KVTEST_HUGE", std::string(3000, 'h'));
  EXPECT_EQ(KV_LaunchFileReplaceEnvVars("%KVTEST_HUGE%%KVTEST_HUGE%"), std::string(6000, 'h'));
}

// %APPDIR% is the module's folder without a trailing backslash, and %APPDRIVE% is its drive with
// one. The return value says whether the text changed, which is what the loop compares against.
TEST_F(PathVars, ProgramTokens) {
  FakeProgram("C:\\Tools\\Quotes\\Orvane.exe");
  const std::pair<std::string, std::string> cases[] = {
      {"%APPDIR%\\Books", "C:\\Tools\\Quotes\\Books"},
      {"%APPDRIVE%Data", "C:\\Data"},
      {"%APPDIR%;%APPDRIVE%", "C:\\Tools\\Quotes;C:\\"},
      {"%OTHER%%APPDIR%", "%OTHER%%APPDIR%"},        // an unknown pair first stops the layer
      {"50% of %APPDIR%", "50% of %APPDIR%"},        // so does a stray percent sign
      {"%APPDIR", "%APPDIR"},
  };
  for (const auto& c : cases) {
    std::string text = c.first;
    EXPECT_EQ(KV_LaunchFileReplace_Specials(text), c.first != c.second) << c.first;
    EXPECT_EQ(text, c.second) << c.first;
  }
}

TEST_F(PathVars, ProgramTokensOnShareRootAndLoops) {
  FakeProgram("\\\\server\\share\\Orvane.exe");
  std::string text = "%APPDRIVE%x";
  EXPECT_FALSE(KV_LaunchFileReplace_Specials(text));
  EXPECT_EQ(text, "%APPDRIVE%x");
  text = "%APPDIR%\\x";
  EXPECT_TRUE(KV_LaunchFileReplace_Specials(text));
  EXPECT_EQ(text, "\\\\server\\share\\x");

  FakeProgram("C:\\Orvane.exe");
  text = "%APPDRIVE%x";
  EXPECT_FALSE(KV_LaunchFileReplace_Specials(text));
  text = "%APPDIR%\\x";
  EXPECT_TRUE(KV_LaunchFileReplace_Specials(text));
  EXPECT_EQ(text, "C:\\x");

  // A folder named like the token: every pass makes it again, the limit ends it.
  FakeProgram("C:\\%APPDIR%\\Orvane.exe");
  // Each pass turns %APPDIR% into C:\%APPDIR%, so after 26 passes the text is 26 copies of "C:\"
  // followed by %APPDIR%.
  text = "%APPDIR%";
  EXPECT_TRUE(KV_LaunchFileReplace_Specials(text));
  std::string expected = "%APPDIR%";
  for (int i = 0; i < 26; ++i) KV_ReplaceAll(expected, "%APPDIR%", "C:\\%APPDIR%", false);
  EXPECT_EQ(text, expected);
}

// The folder layer also applies the program tokens, both after a folder token and on their own,
// and returns false when no token is known.
TEST_F(PathVars, FolderLayerRunsProgramLayerToo) {
  FakeProgram("C:\\Tools\\Orvane.exe");
  KV_SetSpecialFolderLookup(FakeFolder);
  g_folders = {{CSIDL_PERSONAL, "D:\\Docs"}};
  std::string text = "%MyDocuments%|%APPDIR%";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(text));
  EXPECT_EQ(text, "D:\\Docs|C:\\Tools");
  text = "%APPDIR%";
  EXPECT_TRUE(KV_LaunchFileReplace_Folders(text));
  EXPECT_EQ(text, "C:\\Tools");
  text = "%Unknown%";
  EXPECT_FALSE(KV_LaunchFileReplace_Folders(text));
}

}  // namespace
