// Where the program keeps what the user changes: the configuration folder
// ("ConfigDir.ini" beside the program), the settings copy into it and the
// clean-up of VirtualStore copies (Win32).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"

namespace {

const size_t kMaxLineBytes = 2022;

int SystemOsMajorVersion() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  return static_cast<int>(info.dwMajorVersion);
}

KV_OsMajorVersionQuery g_osMajorVersion = SystemOsMajorVersion;

std::string WithSlash(std::string folder) {
  KV_AddTrailingSlash(folder);
  return folder;
}

// The documents folder followed by the company-and-product sub-path.
std::string DocumentsConfigFolder(const std::string& subPath) {
  std::string folder = "%MYDOCUMENTS%";
  KV_LaunchFileReplace_Folders(folder);
  folder = WithSlash(folder) + subPath;
  return WithSlash(folder);
}

// Where Windows keeps the per-user copy of a file below Program Files; empty
// when the system does not virtualise or the file is not below Program Files.
std::string VirtualStorePath(const std::string& path) {
  if (!KV_OSIsVistaOrLater()) return std::string();
  std::string programFiles = "%ProgramFiles%";
  KV_LaunchFileReplace_Folders(programFiles);
  if (programFiles.empty()) return std::string();  // no such folder: nothing is below it
  const std::string prefix = programFiles + "\\";
  const size_t at = path.find(prefix);
  if (at == std::string::npos) return std::string();
  std::string profile = "%PROFILE%";
  KV_LaunchFileReplace_Folders(profile);
  if (profile.empty()) return std::string();
  std::string copy = "%PROFILE%\\AppData\\Local\\VirtualStore\\Program Files\\" +
                     path.substr(at + prefix.size());
  KV_LaunchFileReplace_Folders(copy);
  return copy;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool SameContent(const std::string& a, const std::string& b) {
  std::string first, second;
  return ReadWholeFile(a, first) && ReadWholeFile(b, second) && first == second;
}

// Last-write time of a file, 0 when it cannot be read.
unsigned long long LastWriteTime(const std::string& path) {
  FILETIME times[3];
  if (!KV_GetFileTimes(path.c_str(), times)) return 0;
  return (static_cast<unsigned long long>(times[2].dwHighDateTime) << 32) | times[2].dwLowDateTime;
}

// Removes the VirtualStore copy only once the configuration folder holds its content.
void RemoveShadowIfSaved(const std::string& shadow, const std::string& destination) {
  if (!shadow.empty() && SameContent(shadow, destination)) KV_RemoveFile(shadow.c_str());
}

}  // namespace

void KV_SetOsMajorVersionQuery(KV_OsMajorVersionQuery query) {
  g_osMajorVersion = query != nullptr ? query : SystemOsMajorVersion;
}

bool KV_OSIsVistaOrLater() { return g_osMajorVersion() >= 6; }

namespace {

// Stands in, in the ANSI text of a value, for a character the code page lacks, so
// that the ANSI steps (the line rules, path variables) can work on it: a byte no
// path holds (DEL) and that no step removes.
const char kStandIn = '\x7F';

// The text as ANSI text with each character the code page lacks as kStandIn, those
// characters in `lacking` in order. False when the text holds a DEL as well.
bool WithStandIns(const std::wstring& text, std::string& ansi, std::vector<std::wstring>& lacking) {
  ansi.clear();
  lacking.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size();
    const std::wstring character = text.substr(i, pair ? 2 : 1);
    if (pair) ++i;
    std::string bytes;
    if (KV_ToAnsiExact(character, bytes)) {
      ansi += bytes;
    } else {
      ansi += kStandIn;
      lacking.push_back(character);
    }
  }
  return lacking.empty() || text.find(L'\x7F') == std::wstring::npos;
}

// The text back in UTF-16, the characters put in again; false when the stand-ins
// no longer match them (one went with a path variable's text).
bool WithoutStandIns(const std::string& ansi, const std::vector<std::wstring>& lacking,
                     std::wstring& text) {
  text.clear();
  size_t next = 0, from = 0;
  for (size_t at = ansi.find(kStandIn); at != std::string::npos; at = ansi.find(kStandIn, from)) {
    if (next == lacking.size()) return false;
    text += KV_WideFromAnsi(ansi.substr(from, at - from)) + lacking[next++];
    from = at + 1;
  }
  text += KV_WideFromAnsi(ansi.substr(from));
  return next == lacking.size();
}

// The value of `key` on one line of the configuration-folder file (its first
// 2022 bytes, without the LF), by the file's line rules.
bool KeyValueOfLine(std::string line, const std::string& key, std::string& value) {
  // A line is text: it ends at a NUL byte, for the key and the value alike.
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
  if (line.size() < 3) return false;
  if (line[0] == '/' && line[1] == '/') return false;
  std::string lineKey;
  KV_SplitFirstField(line, lineKey, '=');
  if (lineKey != key) return false;
  value = line;
  return true;
}

// The file's bytes, read as ANSI text.
bool ReadKeyValueAnsi(std::FILE* file, const std::string& key, std::string& value) {
  bool atEnd = false;
  while (!atEnd) {
    // One physical line; what lies beyond the first 2022 bytes is dropped.
    std::string line;
    bool any = false;
    for (;;) {
      const int c = std::fgetc(file);
      if (c == EOF) {
        atEnd = true;
        break;
      }
      any = true;
      if (c == '\n') break;
      if (line.size() < kMaxLineBytes) line += static_cast<char>(c);
    }
    if (atEnd && std::ferror(file)) break;
    if (!any) break;
    if (KeyValueOfLine(line, key, value)) return true;
  }
  return false;
}

// A line of a file in a Unicode encoding: its characters the code page lacks
// stand in as kStandIn and go to `lacking` (or, without it, come out as the
// system's conversion gives them).
bool KeyValueOfWideLine(std::wstring line, const std::string& key, std::string& value,
                        std::vector<std::wstring>* lacking) {
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  std::vector<std::wstring> characters;
  std::string ansi;
  if (lacking == nullptr || !WithStandIns(line, ansi, characters)) {
    ansi = KV_AnsiFromUtf16(line);
    characters.clear();
  }
  if (ansi.size() > kMaxLineBytes) ansi.resize(kMaxLineBytes);
  if (!KeyValueOfLine(ansi, key, value)) return false;
  if (lacking != nullptr) {
    // Only the characters that stand in the value.
    const size_t before = static_cast<size_t>(std::count(ansi.begin(), ansi.end(), kStandIn)) -
                          static_cast<size_t>(std::count(value.begin(), value.end(), kStandIn));
    const size_t inValue = static_cast<size_t>(std::count(value.begin(), value.end(), kStandIn));
    lacking->assign(characters.begin() + static_cast<std::ptrdiff_t>(std::min(before, characters.size())),
                    characters.begin() + static_cast<std::ptrdiff_t>(std::min(before + inValue, characters.size())));
  }
  return true;
}

// The file decoded as the utility library decides a hand-made text's encoding,
// to its end (an unmarked file is UTF-8 only when all of it is). False (nothing
// found) when it is ANSI: its bytes are then read again.
bool ReadKeyValueDecoded(std::FILE* file, const std::string& key, std::string& value,
                         std::vector<std::wstring>* lacking, bool& found) {
  KV_TextDecoder decoder;
  decoder.Reset();
  std::wstring text;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    const bool last = got < buffer.size();
    if (!decoder.DecodeUnits(buffer.data(), got, last, text)) return false;
    // Every whole line, up to the first that holds the key.
    size_t from = 0;
    for (size_t lf = text.find(L'\n'); lf != std::wstring::npos && !found; lf = text.find(L'\n', from)) {
      found = KeyValueOfWideLine(text.substr(from, lf - from), key, value, lacking);
      from = lf + 1;
    }
    text.erase(0, found ? text.size() : from);
    if (last) break;
  }
  if (!found && !text.empty()) found = KeyValueOfWideLine(text, key, value, lacking);
  return true;
}

// One key's value of the configuration-folder file. For a file in a Unicode
// encoding, with `lacking`, the characters of the value the code page lacks stand
// in as kStandIn.
bool ReadKeyValue(const std::string& path, const std::string& key, std::string& value,
                  std::vector<std::wstring>* lacking) {
  value.clear();
  if (lacking != nullptr) lacking->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool found = false;
  if (!ReadKeyValueDecoded(file, key, value, lacking, found)) {
    value.clear();
    std::rewind(file);
    found = ReadKeyValueAnsi(file, key, value);
  }
  std::fclose(file);
  if (!found) value.clear();
  return found;
}

}  // namespace

bool KV_ReadKeyValueFromFile(std::string path, std::string key, std::string& value) {
  return ReadKeyValue(path, key, value, nullptr);
}

bool KV_IsFolderWritable(std::string folder) {
  const std::string probe = folder + "testing_configdir_writability.dat";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return false;
  std::fclose(file);
  KV_DeleteFile(probe);
  return true;
}

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// Creates every missing folder of a UTF-16 path (a network path is never made).
void CreateFoldersWide(const std::wstring& folder) {
  if (folder.size() >= 2 && IsSlash(folder[0]) && IsSlash(folder[1])) return;
  for (size_t at = 0; at <= folder.size(); ++at) {
    if (at < folder.size() && !IsSlash(folder[at])) continue;
    const std::wstring prefix = folder.substr(0, at);
    if (prefix.empty() || prefix.back() == L':' || IsSlash(prefix.back())) continue;
    if (GetFileAttributesW(prefix.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(prefix.c_str(), nullptr);
  }
}

}  // namespace

bool KV_GetConfigDirectory(std::string programFolder, std::string& folder, bool create,
                           std::string productFolderName, std::string subPath, bool& portable,
                           std::string* unusableFolder) {
  if (unusableFolder != nullptr) unusableFolder->clear();
  if (programFolder.empty()) programFolder = KV_GetExeDirectory(nullptr);
  KV_AddTrailingSlash(programFolder);
  portable = false;

  std::string configFile = programFolder + "ConfigDir.ini";
  if (!KV_FileExists(configFile.c_str())) configFile = programFolder + "ConfigDir_Default.ini";

  std::string value;
  if (KV_ReadKeyValueFromFile(configFile, "PORTABLE", value) && value != "false" &&
      value != "FALSE") {
    portable = true;
  }

  const std::string fallback = DocumentsConfigFolder(subPath);
  const std::string defaultFolder =
      portable || !KV_OSIsVistaOrLater() ? programFolder : fallback;
  folder = defaultFolder;

  // A folder named with characters the code page lacks (a file in a Unicode
  // encoding): they stand in through the path steps and are put back at the end.
  std::string raw;
  std::vector<std::wstring> lacking;
  if (ReadKeyValue(configFile, "CONFIGDIR", raw, &lacking)) {
    std::string d = KV_LaunchFileReplaceEnvVars(raw.c_str());
    if (d == ".") {
      d = programFolder;
    } else if (d.compare(0, 2, ".\\") == 0) {
      d = programFolder + d.substr(2);
    }
    KV_ReplaceAll(d, "%EXEDIR%", programFolder, false);
    KV_ReplaceAll(d, "%APPDIR%", programFolder, false);
    if (!d.empty()) {
      folder = WithSlash(d);
      // A bare variable such as "%APPDATA%" gets the product's own folder below it.
      if (!raw.empty() && raw.back() == '%' && raw.find("%EXEDIR%") == std::string::npos &&
          raw.find("%APPDIR%") == std::string::npos && !productFolderName.empty() &&
          folder.find(productFolderName) == std::string::npos) {
        folder = WithSlash(folder + subPath);
      }
    }
    if (!lacking.empty()) {
      // The folder by the short name of each name in it the code page cannot hold;
      // one that exists without such a name cannot be used: the user hears of it.
      std::wstring wide;
      std::string ansi;
      const bool whole = WithoutStandIns(folder, lacking, wide);
      if (whole && create) CreateFoldersWide(wide);
      if (whole && KV_AnsiPathOf(wide, ansi)) {
        folder = ansi;
      } else {
        if (whole && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES &&
            unusableFolder != nullptr) {
          *unusableFolder = KV_AnsiFromUtf16(wide);
        }
        folder = defaultFolder;
      }
    }
  }

  if (!KV_FolderExists(folder.c_str()) && create) {
    KV_CreateDirectories(folder);
    if (!KV_FolderExists(folder.c_str())) folder = defaultFolder;
  }
  KV_AddTrailingSlash(folder);
  if (KV_IsFolderWritable(folder)) return true;
  folder = fallback;
  return KV_IsFolderWritable(folder);
}

bool KV_CopyFileToConfigDirIfMissing(std::string programFolder, std::string fileName,
                                     std::string configFolder, bool create) {
  if (programFolder.empty()) programFolder = KV_GetExeDirectory(nullptr);
  KV_AddTrailingSlash(programFolder);
  const std::string source = programFolder + fileName;

  // A VirtualStore copy can hold the user's only settings (written by an older,
  // virtualised start). When it is newer than the shipped file, or that file is
  // gone, it is what goes into the configuration folder, and it is removed only
  // once the configuration folder holds the same bytes.
  std::string shadow = VirtualStorePath(source);
  if (!shadow.empty() && !KV_FileExists(shadow.c_str())) shadow.clear();
  const bool sourceExists = KV_FileExists(source.c_str());
  std::string from = source;
  if (!shadow.empty() && (!sourceExists || LastWriteTime(shadow) > LastWriteTime(source))) {
    from = shadow;
  }
  if (!sourceExists && from != shadow) return true;
  // Without the shipped file the answer is true whatever becomes of the copy:
  // one that cannot be brought over stays for the next start.
  const bool onlyShadow = !sourceExists;

  KV_AddTrailingSlash(configFolder);
  if (programFolder == configFolder) return true;

  if (!KV_FolderExists(configFolder.c_str())) {
    if (create) KV_CreateDirectories(configFolder);
    if (!KV_FolderExists(configFolder.c_str())) return onlyShadow;
  }

  const std::string destination = configFolder + fileName;
  if (KV_FileExists(destination.c_str())) {
    RemoveShadowIfSaved(shadow, destination);
    return true;
  }
  const bool copied = KV_CopyFile(from, destination);
  if (copied) RemoveShadowIfSaved(shadow, destination);
  return copied || onlyShadow;
}

bool KV_EnsureConfigSubfolder(std::string subFolderName, std::string baseFolder,
                              std::string seedFolder) {
  KV_AddTrailingSlash(baseFolder);
  const std::string target = baseFolder + subFolderName;
  if (KV_FolderExists(target.c_str())) return true;
  KV_CreateDirectories(target);
  if (!KV_FolderExists(target.c_str())) return false;
  if (!seedFolder.empty()) {
    const std::string seed = WithSlash(seedFolder) + subFolderName;
    if (KV_FolderExists(seed.c_str())) KV_SeedFolderCopy(seed, target);
  }
  return true;
}

bool KV_SeedFolderCopy(std::string source, std::string target) {
  WIN32_FIND_DATAA entry = {};
  HANDLE find = FindFirstFileA((source + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    const std::string name = entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // "." and ".." find their targets present and do nothing.
      KV_EnsureConfigSubfolder(std::string(), target + "\\" + name, source + "\\" + name);
    } else {
      const std::string destination = target + "\\" + name;
      if (!KV_FileExists(destination.c_str())) KV_CopyFile(source + "\\" + name, destination);
    }
    entry = WIN32_FIND_DATAA{};
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}
