// Settings storage: an in-memory tree of sections and keys, the "Orvane.ini"
// text codec (StorageCodec.h), and property savers that move form values in
// and out of it.
//
// The codec is free functions so it can be tested without a window:
//   TrsParseIni / TrsFormatIni      whole file <-> sections
//   TrsParseValue / TrsFormatValue  one value text <-> typed value
//   TrsFormatPlacement / TrsParsePlacement  the "FormPlacement" string
#pragma once

#include <windows.h>

#include "platform/StorageCodec.h"

#include <functional>
#include <string>
#include <vector>

// "flags,showCmd,minX,minY,maxX,maxY,left,top,right,bottom".
std::string TrsFormatPlacement(const WINDOWPLACEMENT& wp, bool appMinimized);
// Puts parsed fields onto the form's current placement the way a load applies them:
// showCmd 0 for a hidden window (the stored one never applies), the normal rectangle
// moved to the stored left/top with the stored size.
void TrsMergePlacement(const int fields[10], bool windowVisible, WINDOWPLACEMENT& wp);

// The ini-file back end: where the file lives.
class TrsIniData {
 public:
  std::string FileName;  // full path
};

// The storage: holds every section and key between a load and a save, so keys the
// program does not know survive.
class TrsStorage {
 public:
  TrsIniData* StorageData = nullptr;

  // Empties the storage and fills it from the file; a missing file gives an empty
  // storage. A file that another program holds locked is asked for again until
  // `LockWaitMs` have passed. False (storage empty, `error` set) when the file exists
  // but cannot be read; until the next successful Load, Save then refuses to
  // overwrite it, so the user's settings are never replaced by defaults. A file saved
  // as UTF-8 or UTF-16 (marked or not) is read as ANSI text (TrsDecodeFileText); one
  // holding NULs that are no UTF-16 counts as unreadable.
  bool Load(std::string* error = nullptr);
  DWORD LockWaitMs = 2000;
  // Writes the whole storage: to a temporary file in the same folder, then swapped
  // in, so the old file stays whole when anything fails. False with `error` set
  // (a sentence for the user) on failure. The folder is not created.
  bool Save(std::string* error = nullptr);

  TrsSection& Section(const std::string& name);  // created when missing
  const TrsSection* FindSection(const std::string& name) const;
  TrsSections& Sections() { return sections_; }
  const TrsSections& Sections() const { return sections_; }

 private:
  TrsSections sections_;
  bool readFailed_ = false;
};

// One saved property: the key is the property path ("Control.Property").
struct TrsProperty {
  std::string path;
  // Reads the current value; false when the path names nothing (the key is then
  // removed from the section on save).
  std::function<bool(TrsValue&)> get;
  // Applies a stored value; false when the value cannot be converted (the control
  // keeps its value and loading goes on). Null: the path names nothing, never read.
  std::function<bool(const TrsValue&)> set;
};

// Saves and loads one form's properties and its window placement into a section.
class TrsPropSaver {
 public:
  std::string RootSection;
  TrsStorage* Storage = nullptr;
  std::vector<TrsProperty> Properties;

  // The form's window placement. `getPlacement` false: nothing to store (the key keeps
  // what it holds). `setPlacement` gets the ten stored fields once they parsed.
  std::function<bool(std::string& placementText)> getPlacement;
  std::function<void(const int fields[10])> setPlacement;

  static constexpr const char* PlacementKey = "FormPlacement";

  void SaveValues();
  // Number of stored values that could not be applied (skipped).
  int LoadValues();
};
