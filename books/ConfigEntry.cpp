/*
 * Holds one scanned file's path and display name, both set at construction, and tracks the file's
 * last-write time. CheckFileChanged reports which way that time moved and keeps the earlier value.
 * MakeEntryName builds the names; CompareFileTimes orders FILETIMEs as single 64-bit counts.
 */
#include "books/ConfigEntry.h"

#include <cstdint>

#include "books/BookPlatform.h"

ConfigEntry::ConfigEntry(std::string entryPath, std::string rootFolder, int nameMode) {
  SetPath(entryPath);
  name = MakeEntryName(entryPath, rootFolder, nameMode);
}

ConfigEntry::~ConfigEntry() = default;

bool ConfigEntry::IsEnabled() { return true; }

void ConfigEntry::Reload() {}

void ConfigEntry::SetPath(std::string newPath) { path = std::move(newPath); }

std::string ConfigEntry::GetName() const { return name; }

std::string ConfigEntry::GetPath() const { return path; }

FILETIME ConfigEntry::GetFileWriteTime() { return books::FileWriteTime(path); }

int ConfigEntry::CheckFileChanged() {
  FILETIME current = GetFileWriteTime();
  // The comparison runs before the stored time is replaced. A zero stored time makes the first
  // readable check return 1.
  int result = CompareFileTimes(current, lastWriteTime);
  previousWriteTime = lastWriteTime;
  lastWriteTime = current;
  return result;
}

int CompareFileTimes(const FILETIME& a, const FILETIME& b) {
  // The high half goes on top, so it decides the order before the low half.
  std::uint64_t x = (static_cast<std::uint64_t>(a.dwHighDateTime) << 32) | a.dwLowDateTime;
  std::uint64_t y = (static_cast<std::uint64_t>(b.dwHighDateTime) << 32) | b.dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::string MakeEntryName(std::string path, std::string rootFolder, int nameMode) {
  const size_t n = path.size();
  size_t start = 0;
  size_t end = n;
  if (rootFolder.empty()) {
    for (size_t i = 0; i < n; ++i) {
      // A separator resets the end, so dots in folder names are ignored: "C:\a.b\c.d.txt" gives
      // "c".
      if (path[i] == '\\' || path[i] == '/') {
        start = i + 1;
        end = n;
      } else if (path[i] == '.' && end == n) {
        end = i;
      }
    }
  } else {
    // Only the root's length counts; the path is not checked to begin with it.
    start = rootFolder.size() > n ? 0 : rootFolder.size();
    size_t dot = path.find('.', start);
    end = dot == std::string::npos ? n : dot;
    // Root "C:\q" and path "C:\q\x.txt": start moves from 4 back to 3, giving "q\x".
    if (nameMode == 2 && start > 0) {
      if (start < n && path[start] == '\\') --start;
      while (start > 0 && path[start - 1] != '\\') --start;
    }
  }
  if (start < n && path[start] == '\\') ++start;
  std::string result = end > start ? path.substr(start, end - start) : std::string();
  if (nameMode == 1) result += '\\';
  return result;
}
