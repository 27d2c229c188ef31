// "Start with Windows": a string value under HKCU\...\CurrentVersion\Run named
// after the application title, holding "\"<exe path>\" /autorun".
#pragma once

#include <string>

class TacAppAutoRun {
public:
  static const char* const RunKey;  // "Software\Microsoft\Windows\CurrentVersion\Run"
  static const char* const Switch;  // "/autorun"

  // `title` names the value (the executable's path when empty); `exePath` is
  // the program written into it (the running executable when empty).
  explicit TacAppAutoRun(std::string title = std::string(), std::string exePath = std::string());

  void SetTitle(const std::string& title) { title_ = title; }
  // The name of the Run value.
  std::string ValueName() const;
  // The data written for this program.
  std::string CommandLine() const;

  // Whether the Run value exists (whatever program it names).
  bool AutoRun() const;
  // Whether it exists and Windows' start-up would run this program from it: its
  // program (quoted or not, expanded when stored to be, found as the system finds a
  // command line's program) is this one's path without regard to case, or the same file.
  bool NamesThisProgram() const;
  // Switched on, the value is written when it is missing or names another program (a
  // copy since moved, or another copy), so that Windows starts this one; switched off,
  // it is deleted only when it names this program, and another copy's stays. False
  // when the registry refused the change.
  bool SetAutoRun(bool on);

  // True when the program's command line holds "/autorun".
  static bool StartedByAutoRun(const char* commandLine);

private:
  std::string ProgramPath() const;
  std::string title_;
  std::string exePath_;
};
