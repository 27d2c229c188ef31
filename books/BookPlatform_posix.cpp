// POSIX side of the export's file calls, for the native sanitizer build only
// (fuzz/CMakeLists.txt); the program uses BookPlatform_win.cpp.
#ifndef _WIN32

#include <cstdio>
#include <vector>

#include <unistd.h>

#include "books/BookPlatform.h"

namespace books {

bool CreateTempFileBeside(const std::string& target, std::string& tempPath) {
  const size_t cut = target.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : target.substr(0, cut == 0 ? 1 : cut);
  std::string pattern = folder + "/orvXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  close(fd);
  tempPath = name.data();
  return true;
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace books

#endif  // _WIN32
