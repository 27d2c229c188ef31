// The text quote file: plain layout (one quote per line), fortune layout
// (entries between "%" lines), comment lines and the header line.
#include <climits>
#include <cstring>
#include <exception>
#include <string_view>

#include "books/BookStore.h"
#include "books/TextFileReader.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"

namespace {

bool StartsWith(std::string_view text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return text.size() >= n && text.compare(0, n, prefix) == 0;
}

bool StartsWithHeaderTag(std::string_view line) {
  return StartsWith(line, "Orvane") || StartsWith(line, "VmQuoteFile");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool HasNonBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return true;
  }
  return false;
}

// The trimming of KV_TrimRightWhitespace and KV_TrimWhitespace on a view, so
// the reader's hot loop copies nothing.
std::string_view TrimmedRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view Trimmed(std::string_view text) {
  text = TrimmedRight(text);
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

bool BookStore::LoadQuoteFile(const char* filePath, bool storeText, bool readAll) {
  try {
    // A copy: callers pass this store's own path, which the readers assign.
    const std::string given = filePath != nullptr ? filePath : "";
    std::string rest = given;
    std::string extension;
    KV_SplitLastField(rest, extension, '.');
    if (extension == "xwqs" || extension == "srt") {
      const bool read = extension == "xwqs"
                            ? LoadZoreRuviveCollection(given.c_str(), storeText, readAll)
                            : LoadSubtitles(given.c_str(), storeText, readAll);
      // Their header-only reads count nothing.
      countComplete_ = storeText || readAll;
      return read;
    }
    return LoadTextQuoteFile(given.c_str(), storeText, readAll);
  } catch (const std::exception&) {
    // Out of memory before a reader could take care of it: an unread book.
    UnloadQuotes();
    return false;
  }
}

bool BookStore::ParseHeaderLine(std::string line) {
  std::string field;
  KV_SplitFirstField(line, field, '|');  // the tag
  KV_SplitFirstField(line, title, '|');
  KV_SplitFirstField(line, infoText, '|');
  KV_SplitFirstField(line, linkCaption, '|');
  KV_SplitFirstField(line, linkUrl, '|');
  // Every book keeps its meta data in memory: a sensible length of each text is
  // kept. An address is dropped rather than cut into another address.
  for (std::string* text : {&title, &infoText, &linkCaption}) {
    if (text->size() > kMetaTextKeep) {
      text->resize(kMetaTextKeep);
      text->shrink_to_fit();
    }
  }
  if (linkUrl.size() > kMetaTextKeep) std::string().swap(linkUrl);
  return true;
}

bool BookStore::LoadTextQuoteFile(const char* filePath, bool storeText, bool readAll) {
  ResetMeta(filePath);
  // Only a full load keeps whole lines; the other modes classify each line
  // from a bounded prefix, so one giant line cannot exhaust memory.
  books::TextFileReader reader(storeText ? static_cast<size_t>(-1) : books::kBoundedLineKeep,
                               books::kBlankTabCr);
  if (!reader.Open(filePath)) return false;
  // The size the reader learned when it opened the file; a book of 2 GB or
  // more reserves nothing.
  const long long size = storeText ? reader.TextSizeBound() : 0;
  const int fileSize = size > 0 && size <= INT_MAX ? static_cast<int>(size) : 0;
  if (fileSize > 0) quotes.reserve_text(static_cast<size_t>(fileSize));
  path = filePath;
  quoteCount = 0;

  const bool stopEarly = !storeText && !readAll;
  bool stopped = false;  // the read ended before the end of the file
  bool fortune = false;
  bool lineBreak = false;
  std::string entry;          // the entry text (full load)
  bool entryHasText = false;  // the entry is no quote until a line has text (other modes)

  auto endEntry = [&]() {
    if (storeText) {
      std::string_view quote = Trimmed(entry);
      if (!quote.empty()) AddQuote(quote.data(), quote.size(), true);
      entry.clear();
    } else if (entryHasText) {
      AddQuote(nullptr, 0, false);
      entryHasText = false;
    }
  };

  auto addLine = [&](const books::TextLine& line) {
    if (!storeText) {
      if (line.tailHasOther || HasNonBlank(line.text)) entryHasText = true;
      return;
    }
    const std::string_view work = TrimmedRight(line.text);
    if (entry.empty()) {
      entry = work;
    } else if (work.empty() || work == "\\n") {
      entry += "\\n";
      lineBreak = true;
    } else if (work[0] == ' ' || work[0] == '\t') {
      entry += "\\n";
      entry += work;
      lineBreak = false;
    } else {
      if (!lineBreak) entry += ' ';
      entry += work;
      lineBreak = false;
    }
  };

  for (;;) {
    try {
      books::TextLine line;
      while (reader.Next(line)) {
        const std::string_view text = line.text;
        if (!fortune && line.length == 0) continue;
        if (line.length >= 2 && text[0] == '/' && text[1] == '/') continue;
        const bool separator =
            (line.length == 1 && text == "%") || (line.length == 2 && text == "%%");
        if (!fortune && separator) {
          // The file is in the fortune layout: read it again from the start.
          fortune = true;
          quoteCount = 0;
          quotes.clear();
          if (fileSize > 0) quotes.reserve_text(static_cast<size_t>(fileSize));
          if (!reader.Rewind()) {
            stopped = true;
            break;
          }
          continue;
        }
        if (quoteCount == 0 && StartsWithHeaderTag(text)) {
          // Every mode takes the meta data from the same bounded part of the
          // line: a bounded read that kept less reads the line again.
          if (line.length > text.size() && text.size() < books::kHeaderLineKeep) {
            std::string again;
            if (!reader.ReadLineAgain(reader.LineStart(), books::kHeaderLineKeep, again)) {
              if (reader.Restarting()) break;
              ParseHeaderLine(std::string(text));
              stopped = true;
              break;
            }
            ParseHeaderLine(std::move(again));
          } else {
            ParseHeaderLine(std::string(text.substr(0, books::kHeaderLineKeep)));
          }
          if (storeText || readAll) continue;
          stopped = true;
          break;
        }
        if (quoteCount >= 2 && stopEarly) {
          stopped = true;
          break;
        }
        if (!fortune) {
          AddQuote(text.data(), text.size(), storeText);
        } else if (separator) {
          endEntry();
          lineBreak = false;
        } else {
          addLine(line);
        }
      }
    } catch (const std::exception&) {
      // Out of memory ends the reading like a read error: what was read stays.
      stopped = true;
    }
    // Not UTF-8 after all: what was read from it goes, and the file is read again.
    if (!reader.TakeRestart()) break;
    ResetMeta(filePath);
    quoteCount = 0;
    if (fileSize > 0) quotes.reserve_text(static_cast<size_t>(fileSize));
    stopped = fortune = lineBreak = entryHasText = false;
    entry.clear();
  }
  try {
    if (fortune) endEntry();
  } catch (const std::exception&) {
    stopped = true;
  }
  countComplete_ = !stopped && !reader.Failed();
  loaded = storeText;
  return true;
}
