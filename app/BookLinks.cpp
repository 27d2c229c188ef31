#include "app/BookLinks.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string WebLinkTarget(const std::string& link) {
  const char* blanks = " \t\r\n";
  const size_t first = link.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = link.find_last_not_of(blanks);
  std::string url = link.substr(first, last - first + 1);
  for (char c : url) {
    // A link is one line of printable text; anything else is no address.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return std::string();
  }
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
    // Something must follow the scheme.
    const size_t schemeEnd = url.find("//") + 2;
    return schemeEnd < url.size() ? url : std::string();
  }
  if (StartsWithNoCase(url, "www.") && url.size() > 4) return "http://" + url;
  return std::string();
}
