// What the main form hands to the update check: the updater's redirect file at
// construction (not in portable mode) and the switches of the start-up check and
// of the "Check for Updates" items.
#include <gtest/gtest.h>
#include <windows.h>

#include "kvutils/Kvutils_win_mini.h"
#include "tests/app_runtime/runtime_fixture.h"

namespace {

const char kStartupSwitches[] = "-shownew -nothingexit -dontoffervmupdaterpage -silenterror";

struct Call {
  std::string name, folder, hint, switches, caption;
  HWND owner;
  bool forceBuiltIn;
};

// Records the calls instead of making them.
struct UpdateCallRecorder {
  UpdateCallRecorder() {
    UpdateCalls().WriteRedirectFile = [this](std::string name, std::string folder) {
      redirects.push_back({name, folder, "", "", "", nullptr, false});
      return true;
    };
    UpdateCalls().RunCheck = [this](std::string name, HWND owner, std::string folder,
                                    std::string hint, std::string switches, std::string caption,
                                    bool forceBuiltIn) {
      checks.push_back({name, folder, hint, switches, caption, owner, forceBuiltIn});
      return false;
    };
  }
  ~UpdateCallRecorder() { ResetUpdateCalls(); }
  std::vector<Call> redirects, checks;
};

std::string g_exePath;
std::string FakeExePath() { return g_exePath; }

}  // namespace

TEST_F(RuntimeTest, RedirectFileIsWrittenOutsidePortableModeOnly) {
  struct Case {
    const char* configDir;
    bool portable;
  } cases[] = {{"CONFIGDIR=.\r\n", false}, {"PORTABLE=true\r\n", true}};
  for (const Case& c : cases) {
    UpdateCallRecorder recorder;
    WriteFileBytes(folder + "ConfigDir.ini", c.configDir);
    g_exePath = folder + "Orvane.exe";
    KV_SetModuleFileNameQuery(&FakeExePath);
    main->ConstructProgram();
    KV_SetModuleFileNameQuery(nullptr);
    EXPECT_EQ(main->PortableMode, c.portable) << c.configDir;
    if (c.portable) {
      EXPECT_TRUE(recorder.redirects.empty());
    } else {
      ASSERT_EQ(recorder.redirects.size(), 1u);
      EXPECT_EQ(recorder.redirects[0].name, "Orvane");
      EXPECT_EQ(recorder.redirects[0].folder, folder);
    }
    EXPECT_TRUE(recorder.checks.empty());
  }
}

TEST_F(RuntimeTest, StartUpAndMenuPassTheirSwitchesToTheUpdateCheck) {
  for (bool checkAtStart : {true, false}) {
    main.reset(new TMainForm());  // a fresh start each time
    MainForm = main.get();
    main->ProgramFolder = folder;
    main->ConfigFolder = folder;
    main->ProgramBooksFolder = main->UserBooksFolder = folder + "Books";
    main->SetIniFileLocation();
    AddBook("Wisdom", {"alpha"});
    WriteFileBytes(folder + "Orvane.ini",
                   std::string("[OptionsForm.rsPropSaver1]\r\nCheckBoxFirstUse.Checked=\"False\"\r\n"
                               "CheckBoxStartWithWindows.Checked=\"False\"\r\n"
                               "CheckBoxCheckUpdates.Checked=\"") +
                       (checkAtStart ? "True" : "False") + "\"\r\n\r\n");
    UpdateCallRecorder recorder;
    main->DoStartUp();
    ASSERT_EQ(recorder.checks.size(), checkAtStart ? 1u : 0u);
    main->ItemCheckForUpdates.Click();
    main->ItemCheckforUpdates2.Click();
    std::vector<std::string> expected = {"-show", "-show"};
    if (checkAtStart) expected.insert(expected.begin(), kStartupSwitches);
    ASSERT_EQ(recorder.checks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Call& c = recorder.checks[i];
      EXPECT_EQ(c.switches, expected[i]);
      EXPECT_EQ(c.name, "Orvane");
      EXPECT_EQ(c.owner, main->Handle());
      EXPECT_EQ(c.folder, folder);
      EXPECT_EQ(c.hint, "");
      EXPECT_EQ(c.caption, "a");
      EXPECT_FALSE(c.forceBuiltIn);
    }
    EXPECT_TRUE(recorder.redirects.empty());
    main->UnregisterHotKeys();
  }
}
