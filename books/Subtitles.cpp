// srt subtitle files: the text of every subtitle becomes one quote.
#include <climits>
#include <exception>
#include <string_view>

#include "books/BookStore.h"
#include "books/TextFileReader.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"

namespace {

// Bytes stripped from both ends of a subtitle line (compared unsigned).
constexpr bool IsStripped(unsigned char c) {
  return c == '.' || c == ' ' || c == '\r' || c == '\n' || c == '-' || c >= 0xAA;
}

// Tells whether a subtitle line has text once cleaned, from the line's bytes
// streamed in order, so a count-only read judges a line longer than it keeps
// exactly as a full load does: the italic tags are removed as CleanSubtitleLine
// removes them (one pass per tag, each going on at the point of removal), then
// any byte that is not stripped is text.
class TextDetector : public books::LineBytesSink {
 public:
  void Bytes(const char* data, size_t size) override {
    for (size_t i = 0; i < size; ++i) Push(0, data[i]);
  }
  // Whether the line streamed since the last call has text; starts the next line.
  bool TakeLine() {
    for (int pass = 0; pass < kPasses; ++pass) {
      std::string rest;
      rest.swap(pending_[pass]);
      for (char c : rest) Pass(pass + 1, c);
    }
    const bool text = text_;
    text_ = false;
    return text;
  }

 private:
  static constexpr int kPasses = 4;
  static constexpr std::string_view kTags[kPasses] = {"<i>", "</i>", "<I>", "</I>"};

  // The byte reaches the pass (or, after the last one, the end test).
  void Pass(int pass, char c) {
    if (pass == kPasses) {
      if (!IsStripped(static_cast<unsigned char>(c))) text_ = true;
    } else {
      Push(pass, c);
    }
  }
  // Keeps the bytes that may still begin the pass's tag; a whole tag is dropped.
  void Push(int pass, char c) {
    std::string& pending = pending_[pass];
    const std::string_view tag = kTags[pass];
    pending += c;
    if (pending == tag) {
      pending.clear();
      return;
    }
    size_t keep = pending.size() < tag.size() ? pending.size() : tag.size() - 1;
    while (keep > 0 && tag.compare(0, keep, std::string_view(pending).substr(pending.size() - keep)) != 0) {
      --keep;
    }
    const std::string settled = pending.substr(0, pending.size() - keep);
    pending.erase(0, pending.size() - keep);
    for (char b : settled) Pass(pass + 1, b);
  }

  std::string pending_[kPasses];
  bool text_ = false;
};

// Removes the italic tags, then the stripped bytes at both ends.
void CleanSubtitleLine(std::string& line) {
  KV_ReplaceAll(line, "<i>", "", false);
  KV_ReplaceAll(line, "</i>", "", false);
  KV_ReplaceAll(line, "<I>", "", false);
  KV_ReplaceAll(line, "</I>", "", false);
  size_t first = 0;
  while (first < line.size() && IsStripped(static_cast<unsigned char>(line[first]))) ++first;
  size_t last = line.size();
  while (last > first && IsStripped(static_cast<unsigned char>(line[last - 1]))) --last;
  line.erase(last);
  line.erase(0, first);
}

bool EndsBlock(std::string_view text, unsigned long long length) {
  if (length < 2) return true;
  if (text[0] == '/' && text[1] == '/') return true;
  return text[0] >= '0' && text[0] <= '9';
}

}  // namespace

bool BookStore::LoadSubtitles(const char* filePath, bool storeText, bool readAll) {
  ResetMeta(filePath);
  quoteCount = 0;
  path = filePath;
  title += " (srt subtitles)";
  infoText.clear();
  linkCaption.clear();
  linkUrl.clear();

  books::TextFileReader reader(storeText ? static_cast<size_t>(-1) : books::kBoundedLineKeep);
  TextDetector detector;
  if (!storeText) reader.SetLineBytesSink(&detector);
  if (!reader.Open(filePath)) return false;
  if (storeText) {
    const long long size = reader.TextSizeBound();
    if (size > 0 && size <= INT_MAX) quotes.reserve_text(static_cast<size_t>(size));
  }

  if (storeText || readAll) {
    std::string block;
    bool blockHasText = false;  // count-only reads keep no text
    auto endBlock = [&]() {
      if (storeText) {
        if (block.empty()) return;
        AddQuote(block.data(), block.size(), true);
        block.clear();
      } else if (blockHasText) {
        AddQuote(nullptr, 0, false);
        blockHasText = false;
      }
    };
    for (;;) {
      try {
        books::TextLine line;
        std::string work;
        while (reader.Next(line)) {
          const bool detected = !storeText && detector.TakeLine();
          if (EndsBlock(line.text, line.length)) {
            endBlock();
            continue;
          }
          if (!storeText) {
            if (detected) blockHasText = true;
            continue;
          }
          work.assign(line.text.data(), line.text.size());
          CleanSubtitleLine(work);
          if (work.empty()) continue;
          if (block.empty()) {
            block = work;
          } else {
            block += "\\n";
            block += work;
          }
        }
      } catch (const std::exception&) {
        // Out of memory ends the reading like a read error.
      }
      // Not UTF-8 after all: what was read from it goes, and the file is read again.
      if (!reader.TakeRestart()) break;
      UnloadQuotes();
      quoteCount = 0;
      block.clear();
      blockHasText = false;
      detector.TakeLine();
    }
    try {
      endBlock();
    } catch (const std::exception&) {
    }
  }
  loaded = storeText;
  try {
    if (storeText && quoteCount == 0) {
      quotes.push_back("No active quotes found in srt file " + path + ".");
      quoteCount = 1;
    }
  } catch (const std::exception&) {
    UnloadQuotes();
  }
  return true;
}
