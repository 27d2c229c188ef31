// The tag-line reader of version files: "<Tag>value</Tag>" on one line, files
// read as raw pieces of at most 1023 bytes, the first hit wins.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzSupport.h"
#include "update/Zezariv_ezudevaduda.h"

using fuzz::Printable;

namespace {

// The value of `tag` in one line, if it holds one.
bool Expected(const std::string& line, const std::string& tag, std::string& value) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const size_t po = line.find(open);
  const size_t pc = line.find(close);
  if (po == std::string::npos || pc == std::string::npos || pc < po + open.size()) return false;
  value = line.substr(po + open.size(), pc - po - open.size());
  return true;
}

// The first value in the file: pieces end after a LF or at 1023 bytes, and a
// piece is taken up to its first zero byte.
bool ExpectedInFile(const std::string& bytes, const std::string& tag, std::string& value) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && end - start < 1023) {
      if (bytes[end++] == '\n') break;
    }
    const std::string piece = bytes.substr(start, end - start);
    if (Expected(piece.substr(0, piece.find('\0')), tag, value)) return true;
    start = end;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string tag = input.ConsumeBool()
                              ? input.ConsumeRandomLengthString(24)
                              : std::string(input.PickValueInArray(
                                    {"Program_Version", "WhatsNewFile", "Override_VersionFileRemote",
                                     "Override_WebPage", "Version", "WebPage", "VersionFileRemote"}));
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  std::string value = "junk";
  std::string want;
  const bool found = KV_TagValueInLine(bytes, tag, &value);
  FUZZ_CHECK(found == Expected(bytes, tag, want), "line " + Printable(bytes));
  if (found) FUZZ_CHECK(value == want, Printable(value) + " expected " + Printable(want));

  const std::string path = fuzz::WriteFile("version.txt", bytes);
  value = "junk";
  const bool inFile = KV_ReadTagFromFile(path, &value, tag);
  const bool expectedInFile = ExpectedInFile(bytes, tag, want);
  FUZZ_CHECK(inFile == expectedInFile, "file reader found " + std::to_string(inFile));
  FUZZ_CHECK(inFile ? value == want : value.empty(),
             Printable(value) + " expected " + Printable(inFile ? want : std::string()));

  // The named readers are the same reader with their tag.
  std::string named;
  std::string plain;
  KV_GetRemoteProgramVersion(path, &named);
  KV_ReadTagFromFile(path, &plain, "Program_Version");
  FUZZ_CHECK(named == plain, "Program_Version");
  KV_GetRemoteWhatsNewFile(path, &named);
  KV_ReadTagFromFile(path, &plain, "WhatsNewFile");
  FUZZ_CHECK(named == plain, "WhatsNewFile");
  KV_GetRemoteOverrideVersionFile(path, &named);
  KV_ReadTagFromFile(path, &plain, "Override_VersionFileRemote");
  FUZZ_CHECK(named == plain, "Override_VersionFileRemote");
  KV_GetRemoteOverrideWebPage(path, &named);
  KV_ReadTagFromFile(path, &plain, "Override_WebPage");
  FUZZ_CHECK(named == plain, "Override_WebPage");
  return 0;
}
