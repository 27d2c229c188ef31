#include "app/BookLinks.h"

#include "kvutils/Kvutils_mini.h"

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
  if (KV_StartsWithNoCase(url, "http://") || KV_StartsWithNoCase(url, "https://")) {
    // Something must follow the scheme.
    const size_t schemeEnd = url.find("//") + 2;
    return schemeEnd < url.size() ? url : std::string();
  }
  if (KV_StartsWithNoCase(url, "www.") && url.size() > 4) return "http://" + url;
  return std::string();
}
