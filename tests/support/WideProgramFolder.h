// A program folder named outside the code page ("pf dir Ωé") holding a stub
// Orvane.exe, which the module-name query reports as the running program while
// the object lives.
#pragma once

#include <string>

#include "kvutils/Kvutils_win_mini.h"
#include "tests/support/TempFolder.h"

class WideProgramFolder {
 public:
  explicit WideProgramFolder(const TempFolder& temp)
      : folder_(Widen(temp.Path()) + L"\\pf dir \x03a9\x00e9") {
    made_ = CreateDirectoryW(folder_.c_str(), nullptr) && WriteWideFile(Exe(), "MZ");
    Report(Exe());
    KV_SetWideModuleFileNameQuery(&Reported);
  }
  ~WideProgramFolder() { KV_SetWideModuleFileNameQuery(nullptr); }
  WideProgramFolder(const WideProgramFolder&) = delete;
  WideProgramFolder& operator=(const WideProgramFolder&) = delete;

  bool Made() const { return made_; }
  const std::wstring& Folder() const { return folder_; }
  std::wstring Exe() const { return folder_ + L"\\Orvane.exe"; }
  // From now on the module-name query answers this path instead.
  static void Report(const std::wstring& path) { reported_ = path; }

 private:
  static std::wstring Reported() { return reported_; }
  inline static std::wstring reported_;
  std::wstring folder_;
  bool made_ = false;
};
