// Helpers shared by the fuzz targets: a private temporary folder for the files
// the readers open, and a check that turns a broken property into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A folder of this process, created on first use and removed at exit.
const std::string& TempFolder();
// Writes the bytes to `name` in the temporary folder (replacing it); returns the path.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Prints the message and aborts: libFuzzer keeps the input as a crash reproducer.
[[noreturn]] void Fail(const char* file, int line, const std::string& message);

// Bytes with C escapes for the report of a failed check.
std::string Printable(const std::string& text, size_t limit = 200);

}  // namespace fuzz

#define FUZZ_CHECK(cond, message)                                          \
  do {                                                                     \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, std::string(#cond) + ": " + (message)); \
  } while (0)
