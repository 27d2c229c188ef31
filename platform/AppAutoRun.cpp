#include "platform/AppAutoRun.h"

#include <windows.h>

#include <cstring>

#include "kvutils/Kvutils_win_mini.h"

const char* const TacAppAutoRun::RunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const TacAppAutoRun::Switch = "/autorun";

namespace {

// A path the Run value can start again: a folder name outside the code page is
// given by its short form.
std::string RunningExePath() { return KV_GetExeFileName(); }

}  // namespace

TacAppAutoRun::TacAppAutoRun(std::string title, std::string exePath)
    : title_(std::move(title)), exePath_(std::move(exePath)) {}

std::string TacAppAutoRun::ValueName() const {
  if (!title_.empty()) return title_;
  return exePath_.empty() ? RunningExePath() : exePath_;
}

std::string TacAppAutoRun::CommandLine() const {
  std::string path = exePath_.empty() ? RunningExePath() : exePath_;
  return "\"" + path + "\" " + Switch;
}

bool TacAppAutoRun::AutoRun() const {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  bool exists =
      RegQueryValueExA(key, ValueName().c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

bool TacAppAutoRun::SetAutoRun(bool on) {
  if (AutoRun() == on) return true;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG result;
  if (on) {
    std::string data = CommandLine();
    result = RegSetValueExA(key, ValueName().c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
  } else {
    result = RegDeleteValueA(key, ValueName().c_str());
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool TacAppAutoRun::StartedByAutoRun(const char* commandLine) {
  if (!commandLine) return false;
  for (const char* p = commandLine; (p = std::strstr(p, Switch)) != nullptr; ++p) {
    char before = p == commandLine ? ' ' : p[-1];
    char after = p[std::strlen(Switch)];
    bool startsWord = before == ' ' || before == '\t' || before == '"';
    bool endsWord = after == '\0' || after == ' ' || after == '\t' || after == '"';
    if (startsWord && endsWord) return true;
  }
  return false;
}
