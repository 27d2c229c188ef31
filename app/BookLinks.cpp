#include "app/BookLinks.h"

#include "kvutils/Kvutils_mini.h"

std::string WebLinkTarget(const std::string& link) {
  const char* blanks = " \t\r\n";
  const size_t first = link.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = link.find_last_not_of(blanks);
  const std::string url = link.substr(first, last - first + 1);
  if (KV_StartsWithNoCase(url, "www.") && url.size() > 4) return KV_WebAddressForShell("http://" + url);
  return KV_WebAddressForShell(url);
}
