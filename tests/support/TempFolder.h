// The tests' temporary folders: a fresh folder under the temp folder for one
// test, removed with everything in it. Header only on Windows; the native
// sanitizer build gives the class its POSIX side (fuzz/native/TempFolder_posix.cpp).
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>
#endif

class TempFolder {
 public:
  // The folder's name begins with `prefix`. Throws when no folder can be made.
  explicit TempFolder(const char* prefix = "orvane_test_");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without trailing backslash.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Writes the bytes as given (no text-mode translation); returns the path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Makes a sub-folder (its parent must exist); returns its path.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

#ifdef _WIN32

// An ANSI path as wide text, for the wide file calls.
inline std::wstring Widen(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}

// Writes the bytes to a file named through the wide API (names outside the code
// page); false when it cannot be created.
inline bool WriteWideFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// True when the file or folder has a short (8.3) name beside its own, as every name
// that is not 8.3 itself gets one on a volume that makes them. Volumes without 8.3
// names (ReFS, exFAT, NTFS with them switched off) give none: tests of what is
// reached by a short name skip there.
inline bool HasShortName(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return data.cAlternateFileName[0] != L'\0';
}

// What such a test says when it skips.
constexpr const char* kNoShortNames = "this volume gives no short (8.3) names";

// Removes a folder (with or without its trailing backslash) and all in it,
// read-only files and names outside the code page too. A junction or link inside
// is never followed: only the link itself is removed, never what it leads to.
inline void RemoveTreeW(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTreeW(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

inline void RemoveTree(const std::string& folder) { RemoveTreeW(Widen(folder)); }

// A new folder under the temp folder, named after the prefix, this process and a
// counter; returned with its trailing backslash. Names already taken are passed
// over a bounded number of times; any other failure ends the search at once.
inline std::string MakeTempFolder(const char* prefix) {
  static unsigned counter = 0;
  char base[MAX_PATH + 1] = {};
  if (GetTempPathA(MAX_PATH, base) == 0) throw std::runtime_error("no temp folder");
  DWORD error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = std::string(base) + prefix + std::to_string(GetCurrentProcessId()) +
                               "_" + std::to_string(GetTickCount()) + "_" +
                               std::to_string(++counter) + "\\";
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error(std::string("cannot make a temporary folder under ") + base +
                           " (error " + std::to_string(error) + ")");
}

// What tests leave in the temp folder: the entries whose names begin with a prefix
// that were made after the watch began. It sees what a test's child processes leave
// too (a death test's child ends with std::exit, past its fixture's clean-up).
class TempLeftoverWatch {
 public:
  explicit TempLeftoverWatch(std::string prefix) : prefix_(std::move(prefix)), before_(Entries()) {}

  // The entries made since the watch began and still there; they are removed, so
  // that each is reported once.
  std::vector<std::string> TakeLeftovers() const {
    std::vector<std::string> left;
    for (const std::string& name : Entries()) {
      if (before_.count(name) != 0) continue;
      left.push_back(name);
      RemoveTree(TempBase() + name);
      DeleteFileA((TempBase() + name).c_str());
    }
    return left;
  }

 private:
  static std::string TempBase() {
    char base[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, base);
    return base;
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((TempBase() + prefix_ + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      names.insert(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }

  std::string prefix_;
  std::set<std::string> before_;
};

inline TempFolder::TempFolder(const char* prefix) : path_(MakeTempFolder(prefix)) {
  path_.pop_back();
}

inline TempFolder::~TempFolder() { RemoveTree(path_); }

inline std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

inline std::string TempFolder::MakeFolder(const std::string& name) const {
  const std::string path = File(name);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

#endif  // _WIN32
