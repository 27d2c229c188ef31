// What the program hands to the shell for a link read from a book file.
#pragma once

#include <string>

// The address to open for a book's link: only web pages are opened. A link that
// begins with "http://" or "https://" (any letter case) is opened as written, one
// that begins with "www." gets "http://" in front; anything else (a program, a
// network path, "file:", an address with quotes, blanks, control characters or
// other characters no URL holds: see KV_WebAddressForShell) gives "" and is not
// opened. Blanks around the link are ignored.
std::string WebLinkTarget(const std::string& link);
