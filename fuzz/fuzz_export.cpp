// Book export in both layouts, read back by the text quote-file reader.
// Where the layout can carry a book, reading the export gives its quotes again.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "BookChecks.h"
#include "FuzzSupport.h"
#include "books/BookStore.h"
#include "kvutils/Kvutils_encoding.h"
#include "kvutils/Kvutils_mini.h"

using fuzz::Printable;

namespace {

const char* const kFortuneSeparator = "\n%\n";  // what the options form passes
const char* const kLineSeparator = "\n";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A file line that the reader takes for something other than quote text.
bool IsSpecialLine(const std::string& line) {
  return line.empty() || StartsWith(line, "//") || line == "%" || line == "%%" ||
         StartsWith(line, "Orvane") || StartsWith(line, "VmQuoteFile") ||
         line.find('\x1A') != std::string::npos;
}

// The export is ANSI text. The reader takes a byte-order mark at the very start of
// a file for the encoding, and a file that is valid UTF-8 holding a multi-byte
// sequence for UTF-8, as Windows editors do: an export whose bytes read so (its
// first quote begins with a mark, or its ANSI text happens to be valid UTF-8)
// cannot carry the book.
bool ReadsAsItsBytes(const std::string& fileBytes) { return KV_DecodeText(fileBytes) == fileBytes; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return IsBlankOrTab(c) || c == '\r' || c == '\n'; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

// The quote as the single-line export writes it: its real line breaks as escapes.
std::string SingleLine(std::string q) {
  KV_ReplaceAll(q, "\r\n", "\\n", true);
  KV_ReplaceAll(q, "\r", "\\n", true);
  KV_ReplaceAll(q, "\n", "\\n", true);
  return q;
}

// What reading the fortune export gives for the quote, when the layout carries
// it: its escapes become real lines, and the reader joins an indented line to
// the one before with the line-break escape. Empty when the layout cannot
// carry the quote (the reader would join, trim, drop or split it).
bool FortuneReadBack(const std::string& q, std::string& expected) {
  std::string written = q;
  KV_ReplaceAll(written, "\\r\\n", "\n", true);
  KV_ReplaceAll(written, "\\r", "\n", true);
  KV_ReplaceAll(written, "\\n", "\n", true);
  const std::vector<std::string> lines = Lines(written);
  expected.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsSpecialLine(line) || IsSpace(line.back()) || line.find('\r') != std::string::npos) {
      return false;
    }
    if (i == 0) {
      if (IsSpace(line.front())) return false;
      expected = line;
    } else {
      if (!IsBlankOrTab(line.front()) || line == "\\n") return false;
      expected += "\\n" + line;
    }
  }
  return true;
}

std::vector<std::string> ReadBack(const std::string& path) {
  BookStore store;
  FUZZ_CHECK(store.LoadQuoteFile(path.c_str(), true, true), "the export cannot be read");
  return fuzz::Quotes(store.quotes);
}

std::string Describe(const std::vector<std::string>& quotes) {
  std::string text;
  for (const std::string& q : quotes) text += "\n  " + Printable(q);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> quotes;
  const size_t wanted = input.ConsumeIntegralInRange<size_t>(0, 16);
  while (quotes.size() < wanted && input.remaining_bytes() > 0) {
    quotes.push_back(input.ConsumeRandomLengthString(256));
  }

  // A loaded book holding exactly these quotes.
  BookStore store;
  store.path = fuzz::TempFolder() + "/missing-book.txt";
  for (const std::string& q : quotes) store.quotes.push_back(q);
  store.quoteCount = static_cast<int>(quotes.size());
  store.loaded = true;

  const std::string fortunePath = fuzz::TempFolder() + "/fortune-export.txt";
  const std::string linePath = fuzz::TempFolder() + "/line-export.txt";
  FUZZ_CHECK(store.ExportQuotes(fortunePath, true, kFortuneSeparator), "fortune export failed");
  FUZZ_CHECK(store.ExportQuotes(linePath, false, kLineSeparator), "single-line export failed");
  FUZZ_CHECK(store.loaded && fuzz::Quotes(store.quotes) == quotes,
             "the export changed the book");

  // Text mode: every LF reaches the file as CR LF, and nothing else is added.
  const std::string fortuneBytes = fuzz::ReadFile(fortunePath);
  size_t expectedSize = 0;
  for (const std::string& q : quotes) {
    std::string written = q;
    KV_ReplaceAll(written, "\\r\\n", "\n", true);
    KV_ReplaceAll(written, "\\r", "\n", true);
    KV_ReplaceAll(written, "\\n", "\n", true);
    written += kFortuneSeparator;
    for (char c : written) expectedSize += c == '\n' ? 2 : 1;
  }
  FUZZ_CHECK(fortuneBytes.size() == expectedSize, "fortune export size");

  // Single-line export: one line per quote, unless a line is one the reader skips.
  bool lineCarried = true;
  std::vector<std::string> lineExpected;
  for (const std::string& q : quotes) {
    std::string line = SingleLine(q);
    if (IsSpecialLine(line)) lineCarried = false;
    lineExpected.push_back(line);
  }
  if (!ReadsAsItsBytes(fuzz::ReadFile(linePath))) lineCarried = false;
  const std::vector<std::string> lineRead = ReadBack(linePath);
  if (lineCarried) {
    FUZZ_CHECK(lineRead == lineExpected,
               "single-line export read back as" + Describe(lineRead) + "\nexpected" +
                   Describe(lineExpected));
  }

  bool fortuneCarried = true;
  std::vector<std::string> fortuneExpected;
  for (const std::string& q : quotes) {
    std::string expected;
    if (!FortuneReadBack(q, expected)) fortuneCarried = false;
    fortuneExpected.push_back(expected);
  }
  if (!ReadsAsItsBytes(fortuneBytes)) fortuneCarried = false;
  const std::vector<std::string> fortuneRead = ReadBack(fortunePath);
  if (fortuneCarried) {
    FUZZ_CHECK(fortuneRead == fortuneExpected,
               "fortune export read back as" + Describe(fortuneRead) + "\nexpected" +
                   Describe(fortuneExpected));
  }

  // Exporting a book that is not in memory loads it for the export and leaves
  // it unloaded with its full count.
  BookStore onDisk;
  onDisk.LoadQuoteFile(linePath.c_str(), false, false);
  const std::string againPath = fuzz::TempFolder() + "/again-export.txt";
  FUZZ_CHECK(onDisk.ExportQuotes(againPath, false, kLineSeparator), "export of an unloaded book");
  FUZZ_CHECK(!onDisk.loaded && onDisk.quoteCount == static_cast<int>(lineRead.size()),
             "an unloaded book stays unloaded with its full count");
  if (lineCarried) {
    FUZZ_CHECK(ReadBack(againPath) == lineRead, "re-exporting a single-line export changes it");
  }
  return 0;
}
