// The line reader under every book reader: the Windows run time's text-mode
// lines (CR LF reads as LF, the byte 0x1A ends the file, a leading UTF-8
// byte-order mark is skipped), whole or bounded to a prefix, across the reader's
// buffer refills and after a rewind.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "books/TextFileReader.h"

using fuzz::Printable;

namespace {

// The bytes the reader reads lines from: the file without a leading UTF-8 mark,
// up to the first 0x1A.
std::string TextBytes(std::string bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  const size_t eof = bytes.find('\x1A');
  if (eof != std::string::npos) bytes.resize(eof);
  return bytes;
}

// Records what the reader shows its sink.
struct RecordingSink : books::LineBytesSink {
  std::string bytes;
  void Bytes(const char* data, size_t size) override { bytes.append(data, size); }
};

// The lines' bytes as the sink must see them: up to the LF, a CR before it kept.
std::vector<std::string> RawLines(const std::string& file) {
  const std::string bytes = TextBytes(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

// The lines as the reader must give them.
std::vector<std::string> ExpectedLines(const std::string& file) {
  const std::string bytes = TextBytes(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(bytes.substr(start));  // a last line without LF keeps its CR
      break;
    }
    std::string line = bytes.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = lf + 1;
  }
  return lines;
}

void CheckRead(books::TextFileReader& reader, const std::vector<std::string>& expected,
               size_t keep, const char* pass, RecordingSink* sink = nullptr,
               const std::vector<std::string>* raw = nullptr) {
  books::TextLine line;
  size_t index = 0;
  while (reader.Next(line)) {
    if (sink != nullptr && index < raw->size()) {
      FUZZ_CHECK(sink->bytes == (*raw)[index], std::string(pass) + ": the sink saw " +
                                                   Printable(sink->bytes) + " for line " +
                                                   std::to_string(index));
      sink->bytes.clear();
    }
    FUZZ_CHECK(index < expected.size(), std::string(pass) + ": an extra line " + Printable(std::string(line.text)));
    const std::string& whole = expected[index];
    FUZZ_CHECK(line.length == whole.size(),
               std::string(pass) + ": line " + std::to_string(index) + " length " +
                   std::to_string(line.length) + ", expected " + Printable(whole));
    const std::string kept = whole.substr(0, keep);
    FUZZ_CHECK(std::string(line.text) == kept,
               std::string(pass) + ": line " + std::to_string(index) + " reads " +
                   Printable(std::string(line.text)) + ", expected " + Printable(kept));
    bool other = false;
    for (size_t i = kept.size(); i < whole.size(); ++i) {
      if (!books::kBlankTabCr[static_cast<unsigned char>(whole[i])]) other = true;
    }
    FUZZ_CHECK(line.tailHasOther == other, std::string(pass) + ": tail flag of line " + std::to_string(index));
    ++index;
  }
  FUZZ_CHECK(index == expected.size(), std::string(pass) + ": " + std::to_string(index) +
                                           " lines, expected " + std::to_string(expected.size()));
  FUZZ_CHECK(!reader.Failed(), "read error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // A bounded read keeps a short prefix here (the readers keep a megabyte).
  const size_t keep = input.ConsumeIntegralInRange<size_t>(1, 64);
  // Padding puts the fuzzed bytes across the first buffer refill (16 KiB).
  const size_t before = input.ConsumeIntegralInRange<size_t>(0, 64);
  std::string bytes;
  if (input.ConsumeBool()) {
    bytes.assign(16 * 1024 - before - 1, 'x').push_back('\n');
  } else if (input.ConsumeBool()) {
    bytes = "\xEF\xBB\xBF";  // a byte-order mark
  }
  bytes += input.ConsumeRemainingBytesAsString();
  const std::string path = fuzz::WriteFile("lines.txt", bytes);
  const std::vector<std::string> expected = ExpectedLines(bytes);

  books::TextFileReader whole;
  FUZZ_CHECK(whole.Open(path.c_str()), "open");
  CheckRead(whole, expected, std::string::npos, "whole lines");
  FUZZ_CHECK(whole.Rewind(), "rewind");
  CheckRead(whole, expected, std::string::npos, "after rewind");

  books::TextFileReader bounded(keep, books::kBlankTabCr);
  RecordingSink sink;
  const std::vector<std::string> raw = RawLines(bytes);
  bounded.SetLineBytesSink(&sink);
  FUZZ_CHECK(bounded.Open(path.c_str()), "open");
  CheckRead(bounded, expected, keep, "bounded", &sink, &raw);
  return 0;
}
