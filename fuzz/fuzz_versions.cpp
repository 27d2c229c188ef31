// Version comparison: dotted fields compared as numbers.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzSupport.h"
#include "update/Zezariv_ezudevaduda.h"

using fuzz::Printable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string name = input.ConsumeRandomLengthString(16);
  const std::string installed = input.ConsumeRandomLengthString(64);
  const std::string remote = input.ConsumeRemainingBytesAsString();
  const std::string pair = Printable(installed) + " / " + Printable(remote);

  std::string message = "kept";
  const int r = KV_CompareVersions(name, installed, remote, &message);
  FUZZ_CHECK(r >= -1 && r <= 2, "result " + std::to_string(r));
  FUZZ_CHECK(r == 0 ? message == "kept" : message != "kept" && !message.empty(),
             "message for result " + std::to_string(r));

  // Swapping the versions swaps "newer on the web" and "installed is newer".
  std::string swappedMessage;
  const int s = KV_CompareVersions(name, remote, installed, &swappedMessage);
  const int mirrored = r == 1 ? 2 : r == 2 ? 1 : r;
  FUZZ_CHECK(s == mirrored, "swapped: " + std::to_string(r) + " then " + std::to_string(s) + " for " + pair);

  // A version equals itself, unless it is empty or malformed.
  std::string selfMessage;
  const int self = KV_CompareVersions(name, installed, installed, &selfMessage);
  FUZZ_CHECK(self == 0 || self == -1, "self comparison " + std::to_string(self) + " for " + Printable(installed));
  return 0;
}
