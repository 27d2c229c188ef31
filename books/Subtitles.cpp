// srt subtitle files: the text of every subtitle becomes one quote.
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

struct StrippedTable {
  bool flags[256];
};

constexpr StrippedTable MakeStrippedTable() {
  StrippedTable table{};
  for (int i = 0; i < 256; ++i) table.flags[i] = IsStripped(static_cast<unsigned char>(i));
  return table;
}

constexpr StrippedTable kStripped = MakeStrippedTable();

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

  books::TextFileReader reader(storeText ? static_cast<size_t>(-1) : books::kBoundedLineKeep,
                               kStripped.flags);
  if (!reader.Open(filePath)) return false;
  if (storeText) {
    int size = KV_GetFileSize(filePath);
    if (size > 0) quotes.reserve_text(static_cast<size_t>(size));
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
    try {
      books::TextLine line;
      std::string work;
      while (reader.Next(line)) {
        if (EndsBlock(line.text, line.length)) {
          endBlock();
          continue;
        }
        work.assign(line.text.data(), line.text.size());
        CleanSubtitleLine(work);
        if (work.empty() && !line.tailHasOther) continue;
        if (!storeText) {
          blockHasText = true;
        } else if (block.empty()) {
          block = work;
        } else {
          block += "\\n";
          block += work;
        }
      }
    } catch (const std::exception&) {
      // Out of memory ends the reading like a read error.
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
