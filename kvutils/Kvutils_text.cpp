// Quote-text clean-up, durations, file sizes and path lists. No Win32 here.
#include "kvutils/Kvutils.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "kvutils/Kvutils_mini.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

std::string KV_ReplaceHtmlEntities(std::string text) {
  // The order matters: entities are decoded after the line-break tags, so
  // "&lt;br/&gt;" ends as the literal "<br/>".
  static const char* const kSteps[][2] = {
      {"&quot;", "\""}, {"\x92", "'"},    {"\x85", "..."},  {"\x97", "--"},
      {"\x96", "--"},   {"<br/>", "\n"},  {"<BR/>", "\n"},  {"<br />", "\n"},
      {"<BR />", "\n"}, {"&lt;", "<"},    {"&gt;", ">"},
  };
  for (const auto& step : kSteps) KV_ReplaceAll(text, step[0], step[1], false);
  return text;
}

bool KV_EndsWithNoCase(const std::string& subject, const std::string& suffix) {
  if (subject.size() <= suffix.size()) return false;
  return KV_ToLower(subject).compare(subject.size() - suffix.size(), suffix.size(), suffix) == 0;
}

namespace {

// A whole number held in a double, as text ("%.0f" equals "%d" wherever an
// int would have held it, and stays defined beyond that).
std::string WholeNumberText(double value) {
  char buffer[400];  // DBL_MAX printed with "%.0f" has 309 digits
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

}  // namespace

std::string KV_DurationToWords(double seconds) {
  seconds = KV_Abs(seconds);
  const double units[] = {86400.0, 3600.0, 60.0};
  const char* const words[] = {" days", " hours", " minutes"};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    double count = std::trunc(seconds / units[i]);
    seconds -= count * units[i];
    if (count > 0) {
      if (!text.empty()) text += ", ";
      text += WholeNumberText(count) + words[i];
    }
  }
  if (seconds > 0) {
    if (!text.empty()) text += ", ";
    text += WholeNumberText(std::trunc(seconds)) + " seconds";
  }
  return text.empty() ? "no difference" : text;
}

int KV_GetFileSize(const char* path) {
  if (path == nullptr) return 0;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  long long size = 0;
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) == 0) size = static_cast<long long>(ftello(file));
#endif
  std::fclose(file);
  if (size < 0) return 0;
  // Sizes of 2 GB and more don't fit: report them negative, shown as ">2gb".
  return size > INT_MAX ? -1 : static_cast<int>(size);
}

bool KV_RemoveFile(const char* path) {
  if (path == nullptr) return false;
#ifdef _WIN32
  return _unlink(path) == 0;
#else
  return unlink(path) == 0;
#endif
}

void KV_NormalizePath(std::string& path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (!path.empty() && path.back() == '\\') path.pop_back();
}

bool KV_IsPathInList(const std::string& list, const std::string& path) {
  if (list.empty()) return false;
  std::string wanted = KV_ToLower(path);
  KV_NormalizePath(wanted);
  std::string rest = list;
  std::string item;
  while (KV_SplitFirstField(rest, item, '|')) {
    item = KV_ToLower(item);
    KV_NormalizePath(item);
    if (item == wanted) return true;
  }
  return false;
}
