// The line reader under every book reader: the Windows run time's text-mode
// lines (CR LF reads as LF, the character 0x1A ends the file) of the file's text
// as decoded (a byte-order mark names UTF-8 or UTF-16; unmarked UTF-8 that holds
// a multi-byte sequence and is valid up to the end of the text; else ANSI bytes),
// whole or bounded to a prefix, across the reader's buffer refills, after a
// rewind, and after the reader found an unmarked file not to be UTF-8 after all.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "books/TextFileReader.h"
#include "kvutils/Kvutils_encoding.h"

using fuzz::Printable;

namespace {

// A plain model of the decoding, on the whole file at once: one code point at a
// time, each malformed part (the longest start of a sequence) one U+FFFD.
struct Utf8Step {
  unsigned long code;  // 0xFFFD for a malformed part
  size_t length;
  bool valid;
};

Utf8Step NextCodePoint(const std::string& s, size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  size_t need = 0;
  unsigned long code = 0, least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    need = 2, code = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 3, code = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 4, code = b0 & 0x07, least = 0x10000;
  } else {
    return {0xFFFD, 1, false};
  }
  size_t k = 1;
  for (; k < need && i + k < s.size(); ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) break;
    const unsigned long next = (code << 6) | (b & 0x3F);
    // A prefix that can only end overlong, as a surrogate or past U+10FFFF is malformed here.
    const size_t rest = need - k - 1;
    if ((next << (6 * rest)) + ((1ul << (6 * rest)) - 1) < least || ((next << (6 * rest)) >= 0xD800 && (next << (6 * rest)) <= 0xDFFF) ||
        (next << (6 * rest)) > 0x10FFFF) {
      break;
    }
    code = next;
  }
  if (k < need) return {0xFFFD, k, false};
  return {code, need, true};
}

void PushCode(std::wstring& units, unsigned long code) {
  if (code >= 0x10000) {
    code -= 0x10000;
    units += static_cast<wchar_t>(0xD800 + (code >> 10));
    units += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  } else {
    units += static_cast<wchar_t>(code);
  }
}

std::string FromUnits(const std::wstring& units) { return KV_AnsiFromUtf16(units); }

// The file's text as the reader must give it.
std::string TextBytes(const std::string& bytes) {
  size_t mark = 0;
  const KV_TextEncoding encoding = KV_MarkedEncoding(bytes.data(), bytes.size(), mark);
  std::wstring units;
  if (encoding == KV_TextEncoding::Ansi) {
    const std::string text = bytes.substr(0, bytes.find('\x1A'));
    bool valid = true, multiByte = false;
    for (size_t i = 0; i < text.size() && valid;) {
      const Utf8Step step = NextCodePoint(text, i);
      valid = step.valid;
      multiByte = multiByte || step.length > 1;
      if (valid) PushCode(units, step.code);
      i += step.length;
    }
    return valid && multiByte ? FromUnits(units) : text;
  }
  if (encoding == KV_TextEncoding::Utf8) {
    for (size_t i = mark; i < bytes.size();) {
      const Utf8Step step = NextCodePoint(bytes, i);
      if (step.code == 0x1A) break;
      PushCode(units, step.code);
      i += step.length;
    }
    return FromUnits(units);
  }
  const bool little = encoding == KV_TextEncoding::Utf16Le;
  std::vector<unsigned long> raw;
  for (size_t i = mark; i + 1 < bytes.size(); i += 2) {
    const unsigned long lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const unsigned long hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    raw.push_back(lo | (hi << 8));
  }
  const bool oddByte = (bytes.size() - mark) % 2 != 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned long c = raw[i];
    if (c == 0x1A) return FromUnits(units);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < raw.size() && raw[i + 1] >= 0xDC00 && raw[i + 1] <= 0xDFFF) {
      units += static_cast<wchar_t>(c);
      units += static_cast<wchar_t>(raw[++i]);
    } else {
      units += static_cast<wchar_t>(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
  }
  if (oddByte) units += static_cast<wchar_t>(0xFFFD);
  return FromUnits(units);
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

struct SeenLine {
  std::string text;
  unsigned long long length;
  bool tailHasOther;
  std::string sinkBytes;
};

void CheckRead(books::TextFileReader& reader, const std::vector<std::string>& expected,
               size_t keep, const char* pass, RecordingSink* sink = nullptr,
               const std::vector<std::string>* raw = nullptr) {
  // What a pass gave before the reader started again (the file proved not to be
  // UTF-8) is void: only the last pass counts.
  std::vector<SeenLine> seen;
  int restarts = 0;
  for (;;) {
    books::TextLine line;
    while (reader.Next(line)) {
      seen.push_back({std::string(line.text), line.length, line.tailHasOther,
                      sink != nullptr ? sink->bytes : std::string()});
      if (sink != nullptr) sink->bytes.clear();
    }
    if (!reader.TakeRestart()) break;
    FUZZ_CHECK(++restarts == 1, std::string(pass) + ": started again twice");
    seen.clear();
    if (sink != nullptr) sink->bytes.clear();
  }
  for (size_t index = 0; index < seen.size(); ++index) {
    const SeenLine& got = seen[index];
    if (sink != nullptr && index < raw->size()) {
      FUZZ_CHECK(got.sinkBytes == (*raw)[index], std::string(pass) + ": the sink saw " +
                                                     Printable(got.sinkBytes) + " for line " +
                                                     std::to_string(index));
    }
    FUZZ_CHECK(index < expected.size(), std::string(pass) + ": an extra line " + Printable(got.text));
    const std::string& whole = expected[index];
    FUZZ_CHECK(got.length == whole.size(),
               std::string(pass) + ": line " + std::to_string(index) + " length " +
                   std::to_string(got.length) + ", expected " + Printable(whole));
    const std::string kept = whole.substr(0, keep);
    FUZZ_CHECK(got.text == kept, std::string(pass) + ": line " + std::to_string(index) + " reads " +
                                     Printable(got.text) + ", expected " + Printable(kept));
    bool other = false;
    for (size_t i = kept.size(); i < whole.size(); ++i) {
      if (!books::kBlankTabCr[static_cast<unsigned char>(whole[i])]) other = true;
    }
    FUZZ_CHECK(got.tailHasOther == other, std::string(pass) + ": tail flag of line " + std::to_string(index));
  }
  FUZZ_CHECK(seen.size() == expected.size(), std::string(pass) + ": " + std::to_string(seen.size()) +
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
  // A byte-order mark, or none; then padding that puts the fuzzed bytes across
  // the first buffer refill (16 KiB).
  static const char* const kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  std::string bytes = kMarks[input.ConsumeIntegralInRange<int>(0, 3)];
  if (input.ConsumeBool()) bytes.append(16 * 1024 - before - 1 - bytes.size(), 'x').push_back('\n');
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
