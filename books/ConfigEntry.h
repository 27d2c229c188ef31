// One file (or folder) found by a folder scan: its path, display name and the
// last-write time last seen.
#pragma once

#include <string>

#include <windows.h>

class ConfigEntry {
 public:
  // `rootFolder`: the scanned folder the file was found in (no trailing backslash).
  ConfigEntry(std::string path, std::string rootFolder, int nameMode);
  virtual ~ConfigEntry();
  virtual bool IsEnabled();
  // Re-reads what the entry holds after its file changed.
  virtual void Reload();

  void SetPath(std::string newPath);
  std::string GetName() const;
  std::string GetPath() const;
  // A zero FILETIME when the file's times cannot be read.
  FILETIME GetFileWriteTime();
  // -1, 0 or 1 as the file's time compares with the stored one, which is then
  // replaced by the file's time.
  int CheckFileChanged();

  std::string name;
  std::string path;
  FILETIME lastWriteTime{};

 protected:
  // The stored time before the last CheckFileChanged, so that a reload that
  // could not read the file can ask to be tried again.
  FILETIME previousWriteTime{};
};

// Display name of `path`: the file name up to its first dot, or, with a root
// folder, the part after the root (sub-folders kept). Mode 1 appends a
// backslash; mode 2 starts with the root's last folder name.
std::string MakeEntryName(std::string path, std::string rootFolder, int nameMode);

// -1, 0 or 1 like CompareFileTime.
int CompareFileTimes(const FILETIME& a, const FILETIME& b);
