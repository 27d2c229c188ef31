/*
 * Gives the fuzz targets one private temporary folder, files written into it, and failure reports.
 * TempFolder makes the folder on first use with mkdtemp and registers its removal at exit, so
 * WriteFile, which builds its path from it, always writes there. Fail prints and aborts; Printable
 * escapes bytes for its messages.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <ftw.h>
#include <unistd.h>

namespace fuzz {

namespace {

// A nonzero result from remove stops nftw's walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// FTW_DEPTH visits a folder's entries before the folder, so each folder is already empty when
// remove reaches it; FTW_PHYS removes links instead of following them.
void RemoveTempFolder() { nftw(TempFolder().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

const std::string& TempFolder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/orvane-fuzz-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(RemoveTempFolder);
    return std::string(name.data());
  }();
  return folder;
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = TempFolder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // An empty input writes nothing but still creates or truncates the file; the short-circuit keeps
  // fclose away from a null file.
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  return WriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Fail(const char* file, int line, const std::string& message) {
  std::fprintf(stderr, "\n==== property broken at %s:%d\n%s\n", file, line, message.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Printable(const std::string& text, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (text.size() > limit) out += "...";
  return out + "\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace fuzz
