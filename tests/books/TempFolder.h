// A fresh folder under the system's temp folder, deleted with its files.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "books/QuoteList.h"

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Folder path without trailing backslash.
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Writes the bytes as given (no text-mode translation); returns the path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Sets the file's last-write time to `ticks` (100 ns units since 1601).
bool SetWriteTime(const std::string& path, unsigned long long ticks);

// The quotes as strings, for comparisons.
std::vector<std::string> Items(const QuoteList& quotes);
