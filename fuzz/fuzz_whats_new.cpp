// What's-new extraction: the part of the file newer than the installed version.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzSupport.h"
#include "update/Zezariv_ezudevaduda.h"

using fuzz::Printable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string installed = input.ConsumeRandomLengthString(16);
  const std::string published = input.ConsumeRandomLengthString(16);
  const std::string text = input.ConsumeRemainingBytesAsString();

  std::string out = "junk";
  const int r = KV_ExtractWhatsNewSection(&text, installed, published, &out);
  FUZZ_CHECK(r == (out.empty() ? -1 : 1), "result " + std::to_string(r) + " for " + Printable(out));
  // The whole text, the text before the installed version's marker, or the text
  // from a marker at a line start to the end.
  const bool whole = out == text;
  const bool head = text.compare(0, out.size(), out) == 0;
  const bool tail = out.size() < text.size() && !out.empty() && out[0] == '@' &&
                    text.compare(text.size() - out.size(), out.size(), out) == 0 &&
                    (text[text.size() - out.size() - 1] == '\n' ||
                     text[text.size() - out.size() - 1] == '\r');
  FUZZ_CHECK(whole || head || tail, Printable(out) + " from " + Printable(text));
  return 0;
}
