// A list of entries, one per file found by walking a '|'-separated list of
// folders with a '|'-separated list of file patterns.
#pragma once

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "books/BookPlatform.h"
#include "books/ConfigEntry.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win_mini.h"

namespace books {

inline int SaturatingAdd(int a, int b) {
  if (b > 0 && a > INT_MAX - b) return INT_MAX;
  return a + b;
}

// Sub-folders never entered by a recursive walk (exact, case-sensitive names).
inline bool IsSkippedFolderName(const char* name) {
  static const char* const kSkipped[] = {".",   "..",  "Junk", "JUNK",    "junk",
                                         "Old", "OLD", "old",  "Disabled"};
  for (const char* skipped : kSkipped) {
    if (std::strcmp(name, skipped) == 0) return true;
  }
  return false;
}

// A recursive walk goes no deeper than this.
constexpr int kMaxWalkDepth = 32;

}  // namespace books

// T: ConfigEntry or a class derived from it, constructible from
// (path, root folder, name mode). The collection owns its entries.
template <class T>
class KvConfigManager {
 public:
  KvConfigManager() = default;
  virtual ~KvConfigManager() { ClearEntries(); }
  KvConfigManager(const KvConfigManager&) = delete;
  KvConfigManager& operator=(const KvConfigManager&) = delete;

  void ClearEntries() {
    for (T* entry : entries) delete entry;
    entries.clear();
  }

  void SetFilePattern(std::string patterns, bool folders, bool recurseFolders) {
    filePatterns = std::move(patterns);
    foldersAsEntries = folders;
    recurse = recurseFolders;
  }

  void SetScanFolder(std::string folderList) { ReplaceScanFolders(std::move(folderList)); }

  void ReplaceScanFolders(std::string folderList) {
    scanFolders.clear();
    AddScanFolder(std::move(folderList));
  }

  // Adds the items of the list that are not there yet (compared normalised,
  // ignoring letter case).
  void AddScanFolder(std::string folderList) {
    std::string item;
    while (!folderList.empty()) {
      KV_SplitFirstField(folderList, item, '|');
      if (item.empty()) continue;
      KV_NormalizePath(item);
      if (KV_IsPathInList(scanFolders, item)) continue;
      scanFolders = scanFolders.empty() ? item : scanFolders + "|" + item;
    }
  }

  void ScanFolders(bool clearFirst) {
    if (clearFirst) {
      ClearEntries();
      unusableNames.clear();
    }
    std::vector<std::string> exclusions;
    std::string rest = excludeFolders;
    std::string item;
    while (!rest.empty()) {
      KV_SplitFirstField(rest, item, '|');
      if (!item.empty()) exclusions.push_back(item);
    }
    std::string folders = scanFolders;
    while (!folders.empty()) {
      KV_SplitFirstField(folders, currentScanFolder, '|');
      WalkFolder(currentScanFolder, &filePatterns, recurse, foldersAsEntries, &exclusions);
    }
  }

  // Walks the folders of one list; returns how many files (or folders) were
  // offered to CreateEntryForFile, sub-folders included.
  int WalkFolder(std::string folderList, const std::string* patterns, bool recurseFolders,
                 bool folders, const std::vector<std::string>* exclusions) {
    int count = 0;
    std::string item;
    while (!folderList.empty()) {
      KV_SplitFirstField(folderList, item, '|');
      if (item.empty()) continue;
      if (exclusions != nullptr && IsExcluded(item, *exclusions)) continue;
      if (item.back() == '\\') item.pop_back();
      if (KV_FileExistsOnDisk(item)) {
        // An item that names a file is that one entry; the rest of the list is not walked.
        CreateEntryForFile(item, nullptr);
        return books::SaturatingAdd(count, 1);
      }
      OnBeforeScanFolder(item);
      std::string patternList = patterns != nullptr ? *patterns : std::string();
      std::string pattern;
      while (!patternList.empty()) {
        KV_SplitFirstField(patternList, pattern, '|');
        if (pattern.empty()) continue;
        // What would have been offered, had its name been usable.
        auto offered = [&](const char* name, DWORD attributes) {
          const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
          if (isFolder) return folders && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
          return !folders;
        };
        books::ListFolder(
            item + "\\" + pattern,
            [&](const WIN32_FIND_DATAA& found) {
              if (!offered(found.cFileName, found.dwFileAttributes)) return;
              WIN32_FIND_DATAA data = found;
              CreateEntryForFile(item + "\\" + found.cFileName, &data);
              count = books::SaturatingAdd(count, 1);
            },
            [&](const std::string& name, DWORD attributes) {
              if (offered(name.c_str(), attributes)) unusableNames.push_back(item + "\\" + name);
            });
        if (!recurseFolders || walkDepth_ >= books::kMaxWalkDepth) continue;
        if (walkDepth_ == 0) {
          // Each pattern walks the tree anew.
          visited_.clear();
          FirstVisit(item, 0);
        }
        books::ListFolder(item + "\\*.*", [&](const WIN32_FIND_DATAA& found) {
          if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
          if (books::IsSkippedFolderName(found.cFileName)) return;
          std::string sub = item + "\\" + found.cFileName;
          if (!ShouldEnterFolder(sub)) return;
          if (!FirstVisit(sub, found.dwFileAttributes)) return;
          ++walkDepth_;
          struct DepthGuard {
            int& depth;
            ~DepthGuard() { --depth; }
          } guard{walkDepth_};
          count = books::SaturatingAdd(
              count, WalkFolder(sub, &pattern, true, folders, exclusions));
        }, [&](const std::string& name, DWORD attributes) {
          if (attributes & FILE_ATTRIBUTE_DIRECTORY) unusableNames.push_back(item + "\\" + name);
        });
      }
    }
    return count;
  }

  // Makes and appends the entry for one found file; null when the include
  // filter refuses the path.
  virtual T* CreateEntryForFile(std::string filePath, WIN32_FIND_DATAA* findData) {
    if (!includeFilter.empty() && KV_ToLower(filePath).find(includeFilter) == std::string::npos) {
      return nullptr;
    }
    OnBeforeCreateEntry(filePath);
    std::unique_ptr<T> entry(new T(filePath, currentScanFolder, entryNameMode));
    if (keepFileTimes && findData != nullptr) entry->lastWriteTime = findData->ftLastWriteTime;
    entries.push_back(entry.get());
    return entry.release();
  }
  virtual void OnBeforeCreateEntry(std::string) {}
  virtual void OnBeforeScanFolder(std::string) {}
  virtual bool ShouldEnterFolder(std::string) { return true; }

  // Exact, case-sensitive path compare; -1 when no entry has the path.
  int FindEntryIndexByPath(std::string entryPath) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i]->path == entryPath) return static_cast<int>(i);
    }
    return -1;
  }

  // Reloads every enabled entry whose file's write time differs from the stored
  // one: an earlier time is a change too (a copy that kept its own date put over
  // the file). A file whose time cannot be read (gone) is no change. True when at
  // least one was reloaded.
  bool ReloadChangedEntries() {
    bool reloaded = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      T* entry = entries[i];
      if (entry->IsEnabled() && entry->CheckFileChanged() != 0 && !IsUnset(entry->lastWriteTime)) {
        entry->Reload();
        reloaded = true;
      }
    }
    return reloaded;
  }

  std::vector<T*> entries;
  std::string filePatterns;
  std::string scanFolders;
  std::string excludeFolders;
  std::string includeFilter;
  bool foldersAsEntries = false;
  bool recurse = false;
  bool keepFileTimes = true;
  std::string currentScanFolder;
  int entryNameMode = 0;
  // Paths the scans found but could not use: names outside the ANSI code page
  // without a short form ('?' for those characters). Emptied by ScanFolders(true).
  std::vector<std::string> unusableNames;

 private:
  static bool IsUnset(const FILETIME& time) {
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
  }

  static bool IsExcluded(const std::string& item, const std::vector<std::string>& exclusions) {
    for (const std::string& exclusion : exclusions) {
      if (item.find(exclusion) != std::string::npos) return true;
    }
    return false;
  }

  // True the first time the walk reaches a folder. Junctions and links that
  // lead back into the tree reach a folder again: it is walked once, so the
  // walk's work stays bounded by the real folders. A link whose folder cannot
  // be identified is not followed.
  bool FirstVisit(const std::string& folder, DWORD attributes) {
    KV_FileIdentity identity;
    if (!KV_GetFileIdentity(folder, identity)) {
      return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    }
    return visited_.insert(identity).second;
  }

  int walkDepth_ = 0;
  std::set<KV_FileIdentity> visited_;
};

using KvConfigEntryManager = KvConfigManager<ConfigEntry>;
