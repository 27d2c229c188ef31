#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kvutils/Kvutils_win_mini.h"
#include "platform/AppAutoRun.h"
#include "platform/Seams.h"
#include "platform/WavPlayer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WideProgramFolder.h"

namespace {

// A valid PCM WAV of `samples` silent 8-bit mono samples.
std::vector<char> MakeWav(uint32_t samples) {
  std::vector<char> wav;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(char((v >> (8 * i)) & 0xFF)); };
  auto put16 = [&](uint16_t v) { wav.push_back(char(v & 0xFF)); wav.push_back(char(v >> 8)); };
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF"); put32(36 + samples); tag("WAVE");
  tag("fmt "); put32(16); put16(1); put16(1); put32(8000); put32(8000); put16(1); put16(8);
  tag("data"); put32(samples);
  wav.insert(wav.end(), samples, char(0x80));
  return wav;
}

struct MessageBoxRecorder {
  MessageBoxRecorder() {
    Seams().ShowMessageBox = [this](HWND, const std::string& text, const std::string&, UINT flags) {
      texts.push_back(text);
      this->flags.push_back(flags);
      return IDOK;
    };
  }
  ~MessageBoxRecorder() { ResetSeams(); }
  std::vector<std::string> texts;
  std::vector<UINT> flags;
};

}  // namespace

TEST(WavPlayer, UploadTakesTheFileAndKeepsTheOldSoundOnFailure) {
  TempFolder folder;
  MessageBoxRecorder boxes;
  TacWavPlayer player;
  std::vector<char> first = MakeWav(400), second = MakeWav(800);
  std::string firstPath = folder.Write("first.wav", std::string(first.begin(), first.end()));

  ASSERT_TRUE(player.WaveSound.Upload(firstPath));
  EXPECT_EQ(player.WaveSound.Data(), first);
  EXPECT_EQ(player.WaveSound.FileName(), firstPath);
  EXPECT_TRUE(boxes.texts.empty());

  // A missing file and a folder cannot be read: one error box each, old sound kept.
  EXPECT_FALSE(player.WaveSound.Upload(folder.File("missing.wav")));
  EXPECT_FALSE(player.WaveSound.Upload(folder.Path() + "\\"));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "This file can not be uploaded.");
  EXPECT_TRUE(boxes.flags[0] & MB_ICONERROR);
  EXPECT_EQ(player.WaveSound.Data(), first);
  EXPECT_EQ(player.WaveSound.FileName(), firstPath);

  ASSERT_TRUE(player.WaveSound.Upload(
      folder.Write("second.wav", std::string(second.begin(), second.end()))));
  EXPECT_EQ(player.WaveSound.Data(), second);
}

TEST(WavPlayer, PlaybackStopsBeforeItsBufferIsReplaced) {
  // Only a machine without any audio device cannot play (the tests' Wine has a
  // silent one: scripts/wine-fixture.sh).
  if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no audio device on this machine";
  TacWavPlayer player, other;
  player.WaveSound.Assign(MakeWav(80000));  // ten seconds
  other.WaveSound.Assign(MakeWav(80000));
  player.Play();
  ASSERT_TRUE(player.IsPlayingOwnSound()) << "the sound did not start";
  EXPECT_FALSE(other.IsPlayingOwnSound());
  other.WaveSound.Assign(MakeWav(10));  // not the one playing: no effect on it
  EXPECT_TRUE(player.IsPlayingOwnSound());
  player.WaveSound.Assign(MakeWav(10));
  EXPECT_FALSE(player.IsPlayingOwnSound());
  player.Play();
  other.Play();  // the later sound takes over
  EXPECT_FALSE(player.IsPlayingOwnSound());
  EXPECT_TRUE(other.IsPlayingOwnSound());
}

TEST(WavPlayer, EmptyPlayerPlaysNothingAndMissingResourceKeepsTheSound) {
  TacWavPlayer player;
  player.Play();
  EXPECT_FALSE(player.IsPlayingOwnSound());
  player.WaveSound.Assign(MakeWav(10));
  EXPECT_FALSE(player.WaveSound.LoadFromResource(GetModuleHandleA(nullptr), 31999));
  EXPECT_EQ(player.WaveSound.Data(), MakeWav(10));
}

// ---- start with Windows ----------------------------------------------------

namespace {

std::string ReadRunValue(const std::string& name, bool& exists) {
  HKEY key;
  exists = false;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, 0, KEY_QUERY_VALUE, &key)) return "";
  char data[1024] = {0};
  DWORD size = sizeof(data) - 1, type = 0;
  exists = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return data;
}

void WriteRunValue(const std::string& name, const std::string& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

}  // namespace

// Switched on, the value is written for this program, and rewritten when it names
// another (a copy since moved, another copy); switched off, only a value naming this
// program goes.
TEST(AppAutoRun, WritesDeletesAndRewritesOnlyTheValueOfThisProgram) {
  std::string title = "OrvaneAutoRunTest" + std::to_string(GetCurrentProcessId());
  TacAppAutoRun autoRun(title);
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::string ours = "\"" + std::string(exe) + "\" /autorun";
  bool exists;

  EXPECT_FALSE(autoRun.AutoRun());
  EXPECT_FALSE(autoRun.NamesThisProgram());
  ASSERT_TRUE(autoRun.SetAutoRun(true));
  EXPECT_EQ(ReadRunValue(title, exists), ours);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(autoRun.AutoRun());

  // This program by other names (other case, unquoted, the short name): left as it is.
  std::string upper = exe;
  CharUpperA(&upper[0]);
  char shortName[MAX_PATH] = "";
  GetShortPathNameA(exe, shortName, MAX_PATH);
  for (const std::string& data : {"\"" + upper + "\"", std::string(exe) + " /autorun",
                                  "\"" + std::string(shortName) + "\" /autorun"}) {
    SCOPED_TRACE(data);
    WriteRunValue(title, data);
    EXPECT_TRUE(autoRun.NamesThisProgram());
    ASSERT_TRUE(autoRun.SetAutoRun(true));
    EXPECT_EQ(ReadRunValue(title, exists), data);
  }

  // Another program's value: kept when switched off, this program's when switched on.
  const std::string other = "\"C:\\elsewhere\\Orvane.exe\" /autorun";
  WriteRunValue(title, other);
  EXPECT_FALSE(autoRun.NamesThisProgram());
  ASSERT_TRUE(autoRun.SetAutoRun(false));
  EXPECT_EQ(ReadRunValue(title, exists), other);
  ASSERT_TRUE(autoRun.SetAutoRun(true));
  EXPECT_EQ(ReadRunValue(title, exists), ours);

  ASSERT_TRUE(autoRun.SetAutoRun(false));
  ReadRunValue(title, exists);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(autoRun.SetAutoRun(false)) << "already off: nothing to do";
}

// From a folder named outside the code page the Run value names the program by a
// path that starts it: the folder's short name, not one with '?' in it.
TEST(AppAutoRun, ProgramInAFolderNamedOutsideTheCodePage) {
  TempFolder temp;
  std::string command;
  {
    WideProgramFolder program(temp);
    ASSERT_TRUE(program.Made());
    if (!HasShortName(program.Folder())) GTEST_SKIP() << kNoShortNames;
    command = TacAppAutoRun("Orvane").CommandLine();
  }
  ASSERT_EQ(command.rfind("\"", 0), 0u) << command;
  const std::string path = command.substr(1, command.find('"', 1) - 1);
  EXPECT_EQ(lstrcmpiA(path.substr(path.size() - 11).c_str(), "\\Orvane.exe"), 0) << path;
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

TEST(AppAutoRun, ValueIsNamedAfterTheTitleOrElseTheExecutable) {
  TacAppAutoRun named("Orvane", "C:\\Program Files\\Orvane\\Orvane.exe");
  EXPECT_EQ(named.ValueName(), "Orvane");
  EXPECT_EQ(named.CommandLine(), "\"C:\\Program Files\\Orvane\\Orvane.exe\" /autorun");
  TacAppAutoRun untitled("", "C:\\Orvane\\Orvane.exe");
  EXPECT_EQ(untitled.ValueName(), "C:\\Orvane\\Orvane.exe");
}

TEST(AppAutoRun, NoticesTheSwitchOnTheCommandLine) {
  EXPECT_TRUE(TacAppAutoRun::StartedByAutoRun("\"C:\\x\\Orvane.exe\" /autorun"));
  EXPECT_TRUE(TacAppAutoRun::StartedByAutoRun("Orvane.exe /autorun -x"));
  EXPECT_FALSE(TacAppAutoRun::StartedByAutoRun("\"C:\\x\\Orvane.exe\""));
  EXPECT_FALSE(TacAppAutoRun::StartedByAutoRun("Orvane.exe /autorunner"));
  EXPECT_FALSE(TacAppAutoRun::StartedByAutoRun(nullptr));
}

// The Run value names this copy whenever Windows' start-up would run this copy from it,
// in whatever form it is written: quoted or not (the path has blanks), stored to be
// expanded as installers write it, with "/autorun" in any case, other switches or other
// arguments, with blanks around it, by another case, the short name or without ".exe".
// Such a value goes when switched off and is left as it is when switched on; any other
// is left when switched off and replaced by this copy's own form when switched on.
// Unquoted, the path is read as the system reads it: the shortest run of words that
// names a program, so a program at a shorter run of its words is the one it starts.
TEST(AppAutoRun, FindsThisCopyInEveryFormOfTheRunValue) {
  TempFolder temp;
  const std::string folder = temp.MakeFolder("Program Files") + "\\Orvane Quotes";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  temp.MakeFolder("Another Copy");
  const std::string exe = temp.Write("Program Files\\Orvane Quotes\\Orvane.exe", "MZ");
  const std::string other = temp.Write("Another Copy\\Orvane.exe", "MZ");
  const std::string noExtension = exe.substr(0, exe.size() - 4);
  ASSERT_TRUE(SetEnvironmentVariableA("ORVANE_RUN_TEST", temp.Path().c_str()));
  std::string upper = exe;
  CharUpperA(&upper[0]);
  char shortName[MAX_PATH] = "";
  ASSERT_GT(GetShortPathNameA(exe.c_str(), shortName, MAX_PATH), 0u);
  const std::string expandable = "%ORVANE_RUN_TEST%\\Program Files\\Orvane Quotes\\Orvane.exe";

  const std::string title = "OrvaneRunFormsTest" + std::to_string(GetCurrentProcessId());
  TacAppAutoRun autoRun(title, exe);
  struct Case {
    DWORD type;
    std::string data;
    bool ours;
  };
  const std::vector<Case> cases = {
      {REG_SZ, "\"" + exe + "\" /autorun", true},
      {REG_SZ, exe + " /autorun", true},
      {REG_SZ, "\"" + exe + "\" /AUTORUN", true},
      {REG_SZ, exe + " /AutoRun", true},
      {REG_SZ, "   \"" + exe + "\" /autorun", true},
      {REG_SZ, "\t " + exe + "  /autorun \t", true},
      {REG_SZ, "\"" + exe + "\" /autorun /minimized -quiet", true},
      {REG_SZ, exe + " -minimized", true},
      {REG_SZ, exe + " minimized", true},
      {REG_SZ, "\"" + exe + "\"/autorun", true},
      {REG_SZ, "\"" + noExtension + "\" /autorun", true},
      {REG_SZ, noExtension + " /autorun", true},
      {REG_SZ, "\"" + exe + "\"", true},
      {REG_SZ, "  " + exe + "  ", true},
      {REG_SZ, "\"" + upper + "\" /autorun", true},
      {REG_SZ, "\"" + std::string(shortName) + "\" /autorun", true},
      {REG_EXPAND_SZ, "\"" + expandable + "\" /autorun", true},
      {REG_EXPAND_SZ, "  " + expandable + " /AUTORUN", true},
      {REG_SZ, "\"" + other + "\" /autorun", false},
      {REG_SZ, other + " /autorun", false},
      {REG_SZ, "\"C:\\elsewhere\\Orvane.exe\" /autorun", false},
      {REG_SZ, exe + ".old /autorun", false},
      {REG_EXPAND_SZ, "\"%ORVANE_NO_SUCH_FOLDER%\\Orvane.exe\" /autorun", false},
      {REG_SZ, "", false},
      {REG_SZ, "/autorun", false},
  };
  auto write = [&](DWORD type, const std::string& data) {
    return RegSetKeyValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title.c_str(), type, data.c_str(),
                           static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
  };
  auto read = [&](DWORD& type) {
    char data[1024] = "";
    DWORD size = sizeof data - 1;
    type = REG_NONE;
    const LONG r = RegGetValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title.c_str(),
                                RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size);
    return r == ERROR_SUCCESS ? std::string(data) : std::string("<none>");
  };
  const std::string own = "\"" + exe + "\" /autorun";
  const auto check = [&](const std::vector<Case>& table) {
    for (const Case& c : table) {
      SCOPED_TRACE(c.data);
      DWORD type = 0;
      ASSERT_TRUE(write(c.type, c.data));
      EXPECT_EQ(autoRun.NamesThisProgram(), c.ours);
      EXPECT_TRUE(autoRun.SetAutoRun(false));
      EXPECT_EQ(read(type), c.ours ? "<none>" : c.data);
      ASSERT_TRUE(write(c.type, c.data));
      EXPECT_TRUE(autoRun.SetAutoRun(true));
      EXPECT_EQ(read(type), c.ours ? c.data : own);
      EXPECT_EQ(type, c.ours ? c.type : static_cast<DWORD>(REG_SZ));
    }
  };
  check(cases);
  // A program at "...\Program Files\Orvane(.exe)": the unquoted path starts it instead.
  temp.Write("Program Files\\Orvane.exe", "MZ");
  check({{REG_SZ, exe + " /autorun", false}, {REG_SZ, "  " + exe, false}, {REG_SZ, "\"" + exe + "\" /autorun", true}});
  // A value that is no text names no program.
  const DWORD number = 1;
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title.c_str(), REG_DWORD, &number,
                            sizeof number), ERROR_SUCCESS);
  EXPECT_FALSE(autoRun.NamesThisProgram());
  EXPECT_TRUE(autoRun.SetAutoRun(false));
  DWORD type = 0;
  EXPECT_NE(read(type), "<none>");
  RegDeleteKeyValueA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, title.c_str());
  SetEnvironmentVariableA("ORVANE_RUN_TEST", nullptr);
}
