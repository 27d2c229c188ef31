// POSIX side of the tests' temporary folder, for the native sanitizer build.
// The tests join names with a backslash as on
// Windows; here the joined path is one file name inside a real folder, so the
// readers still take the file name after the last backslash and the folder is
// removed whole.
#include "BookTestFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

std::string RealFolder(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

TempFolder::TempFolder(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = std::string(name.data()) + "/t";
}

TempFolder::~TempFolder() {
  nftw(RealFolder(path_).c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = File(name);
  WriteBytes(full, bytes);
  return full;
}

std::string TempFolder::MakeFolder(const std::string& name) const {
  std::string full = File(name);
  mkdir(full.c_str(), 0700);
  return full;
}

