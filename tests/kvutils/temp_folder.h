// A fresh folder under the temp path for one test, deleted with its content.
#pragma once

#include <windows.h>

#include <string>

class TempFolder {
 public:
  // Builds a name from the temp path, the process id, a counter shared by every instance and the
  // tick count. It retries with the next counter value until CreateDirectoryA makes a new folder,
  // so an existing folder is never taken over.
  TempFolder() {
    char base[MAX_PATH + 1] = {};
    // GetTempPathA returns a path that ends in a backslash, so "kvutils_" is appended directly.
    GetTempPathA(MAX_PATH, base);
    static int counter = 0;
    for (;;) {
      path_ = std::string(base) + "kvutils_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(++counter) + "_" + std::to_string(GetTickCount()) + "\\";
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
  }
  ~TempFolder() { RemoveTree(path_); }
  // Copying is disabled so that one object alone owns the folder and deletes it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, ending in a backslash.
  const std::string& path() const { return path_; }
  // Joins a name onto the folder with no separator added, since path_ already ends in one: folder
  // / "a.txt" gives the folder path followed by a.txt.
  std::string operator/(const std::string& name) const { return path_ + name; }

  // Works depth-first: it deletes files, recurses into subfolders, then removes the emptied folder
  // itself. For a folder that does not exist, the search finds nothing and only RemoveDirectoryA
  // is tried.
  static void RemoveTree(std::string folder) {
    // Adds the backslash so that the "*" search pattern and the joins with each entry name also
    // work for paths passed without one.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        // Skips the self and parent entries, which would otherwise send the recursion upward.
        if (name == "." || name == "..") continue;
        const std::string full = folder + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          // Clears the read-only and other attributes first, because DeleteFileA fails on a
          // read-only file.
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(find, &entry));
      FindClose(find);
    }
    // Runs only after the search handle is closed and the children are gone, since
    // RemoveDirectoryA removes only empty folders.
    RemoveDirectoryA(folder.c_str());
  }

 private:
  std::string path_;
};

// Whole content of a file as bytes ("" when it cannot be read).
inline std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  // Reads in 4096-byte chunks until ReadFile fails or reports zero bytes at end of file; bytes
  // read before a failure are kept.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file. A single WriteFile call is made, and success
  // requires every byte to be written.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

inline bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES covers missing and unreadable paths, and both IsFolder and IsFile
  // return false for them.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A drive letter that names no drive (for paths that cannot be created).
inline std::string UnmappedDrive() {
  const DWORD drives = GetLogicalDrives();
  // Scans Q to Y and returns the first letter whose bit in the GetLogicalDrives mask is clear. For
  // example, if Q is mapped and R is free, the result is "R:". When all nine letters are in use,
  // it falls back to "B:".
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
  }
  return "B:";
}
