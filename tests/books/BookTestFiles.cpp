/*
 * Reads and writes whole files as raw bytes and turns a quote list into plain strings, so tests
 * compare exact contents.
 */
#include "BookTestFiles.h"

#include <fstream>
#include <sstream>

// A file that cannot be opened reads as empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Items(const QuoteList& quotes) {
  std::vector<std::string> items;
  for (size_t i = 0; i < quotes.size(); ++i) items.emplace_back(quotes[i]);
  return items;
}
