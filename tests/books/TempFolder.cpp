/*
 * Gives each test its own folder under the system's temporary path and deletes it with all its
 * contents when the TempFolder is destroyed. Write and MakeFolder create entries in it by name and
 * return their full paths.
 */
#include "TempFolder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Depth first: each subfolder is emptied by recursion before its own removal, as RemoveDirectoryA
// takes only empty folders. The continue on "." and ".." still reaches FindNextFileA.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = folder + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // Clears a read-only attribute that would make DeleteFileA fail.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // Shared by every instance, so two folders made in one tick get different names, e.g.
  // orvane_books_42_900_0 then orvane_books_42_900_1.
  static unsigned counter = 0;
  for (;;) {
    std::ostringstream name;
    name << base << "orvane_books_" << GetCurrentProcessId() << "_" << GetTickCount() << "_"
         << counter++;
    // A name already taken just moves on to the next counter value.
    if (CreateDirectoryA(name.str().c_str(), nullptr)) {
      path_ = name.str();
      break;
    }
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = File(name);
  WriteBytes(full, bytes);
  return full;
}

std::string TempFolder::MakeFolder(const std::string& name) const {
  std::string full = File(name);
  // The result is unchecked; the path is returned even if the folder already existed.
  CreateDirectoryA(full.c_str(), nullptr);
  return full;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool SetWriteTime(const std::string& path, unsigned long long ticks) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  BOOL ok = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return ok != 0;
}

std::vector<std::string> Items(const QuoteList& quotes) {
  std::vector<std::string> items;
  for (size_t i = 0; i < quotes.size(); ++i) items.emplace_back(quotes[i]);
  return items;
}
