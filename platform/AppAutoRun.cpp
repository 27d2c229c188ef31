#include "platform/AppAutoRun.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"

const char* const TacAppAutoRun::RunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const TacAppAutoRun::Switch = "/autorun";

namespace {

// A path the Run value can start again: a folder name outside the code page is
// given by its short form.
std::string RunningExePath() { return KV_GetExeFileName(); }

// The file the system starts for a program named on a command line: the name itself,
// or with ".exe" added when its file name has no extension. Empty when there is none on
// disk, and for a name that is not a full path on a drive (another folder would be
// searched, or a network one asked).
std::string ProgramOnDisk(const std::string& name) {
  if (name.size() < 4 || name[1] != ':' || (name[2] != '\\' && name[2] != '/')) return std::string();
  const size_t slash = name.find_last_of("\\/");
  const std::string file = name.find('.', slash + 1) == std::string::npos ? name + ".exe" : name;
  return KV_FileExistsOnDisk(file) ? file : std::string();
}

// The program a Run value's command line starts, found as the system finds it: blanks
// around it trimmed; when it is quoted, the path between the quotes; otherwise the
// shortest run of words from the start that names a program on disk (so a path with
// blanks needs no quotes, and whatever follows it is its arguments). For a program
// not on disk, the words before the first switch (a word that begins with '/' or '-'
// and holds no backslash, "/autorun" in any case among them), the blanks between them
// kept.
std::string ProgramOfCommandLine(std::string command) {
  KV_Trim(command);
  if (!command.empty() && command[0] == '"') {
    const size_t end = command.find('"', 1);
    const std::string quoted = command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    const std::string program = ProgramOnDisk(quoted);
    return program.empty() ? quoted : program;
  }
  const auto blank = [&command](size_t at) { return command[at] == ' ' || command[at] == '\t'; };
  for (size_t at = 1; at <= command.size(); ++at) {
    if ((at < command.size() && !blank(at)) || blank(at - 1)) continue;
    const std::string program = ProgramOnDisk(command.substr(0, at));
    if (!program.empty()) return program;
  }
  size_t cut = command.size();
  for (size_t at = 0; at < command.size(); ++at) {
    const bool wordStart = at > 0 && blank(at - 1);
    if (!wordStart || (command[at] != '/' && command[at] != '-')) continue;
    const size_t wordEnd = command.find_first_of(" \t", at);
    if (command.substr(at, wordEnd - at).find('\\') == std::string::npos) {
      cut = at;
      break;
    }
  }
  std::string path = command.substr(0, cut);
  KV_Trim(path);
  return path;
}

// The same file: the same name without regard to case, or one file by two names (a
// short and a long one, say).
bool SameProgram(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (lstrcmpiA(a.c_str(), b.c_str()) == 0) return true;
  KV_FileIdentity ia, ib;
  return KV_GetFileIdentity(a, ia) && KV_GetFileIdentity(b, ib) && ia == ib;
}

}  // namespace

TacAppAutoRun::TacAppAutoRun(std::string title, std::string exePath)
    : title_(std::move(title)), exePath_(std::move(exePath)) {}

std::string TacAppAutoRun::ValueName() const { return title_.empty() ? ProgramPath() : title_; }

std::string TacAppAutoRun::ProgramPath() const { return exePath_.empty() ? RunningExePath() : exePath_; }

std::string TacAppAutoRun::CommandLine() const { return "\"" + ProgramPath() + "\" " + Switch; }

namespace {

// Whether the Run value `name` exists; its text, when it is text, to *command (with
// its environment variables expanded when it is stored to be expanded, as installers
// write it).
bool ReadRunValue(const std::string& name, std::string* command) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, TacAppAutoRun::RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0, size = 0;
  const bool exists = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (exists && command != nullptr && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<char> bytes(size + 1, '\0');  // the stored text need not end in a null
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()),
                         &size) == ERROR_SUCCESS)
      *command = type == REG_EXPAND_SZ ? KV_ExpandEnvironmentVariables(bytes.data()) : bytes.data();
  }
  RegCloseKey(key);
  return exists;
}

}  // namespace

bool TacAppAutoRun::AutoRun() const { return ReadRunValue(ValueName(), nullptr); }

bool TacAppAutoRun::NamesThisProgram() const {
  std::string command;
  ReadRunValue(ValueName(), &command);
  return SameProgram(ProgramOfCommandLine(command), ProgramPath());
}

bool TacAppAutoRun::SetAutoRun(bool on) {
  // Already as asked: on and naming this program, or off with no value of this program.
  if (NamesThisProgram() == on) return true;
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
