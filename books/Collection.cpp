// Collections: XML files of quotation pages with selectable quotes.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "books/BookStore.h"
#include "books/CollectionScan.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "tinyxml.h"

namespace {

const char* const kCollectionSiteCaption = "zoreruvive.com website";
const char* const kCollectionSiteUrl = "https://www.zoreruvive.com/";

// TinyXML parses and frees documents recursively, one call per nesting level;
// real collections are about five levels deep.
constexpr int kMaxCollectionDepth = 1000;

// True when elements nest deeper than `limit`. Streams the file through a
// small buffer. Comments, CDATA, declarations and quoted attribute values are
// passed over the way the parser reads them.
bool NestsDeeperThan(std::FILE* file, int limit) {
  enum class State { Text, TagOpen, Element, Quoted, EndTag, Skip };
  State state = State::Text;
  char quote = 0;
  char prev = 0;
  std::string terminator;  // what ends a skipped construct
  std::string recent;      // the last bytes of a skipped construct
  std::string opening;     // bytes after '<' that decide the construct
  auto skipUntil = [&](const char* end) {
    state = State::Skip;
    terminator = end;
    recent.clear();
  };
  int depth = 0;
  bool tooDeep = false;
  std::vector<char> buffer(64 * 1024);
  size_t got;
  while (!tooDeep && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    for (size_t i = 0; i < got && !tooDeep; ++i) {
      const char c = buffer[i];
      switch (state) {
        case State::Text:
          if (c == '<') {
            state = State::TagOpen;
            opening.clear();
          }
          break;
        case State::TagOpen: {
          opening += c;
          const unsigned char first = static_cast<unsigned char>(opening[0]);
          if (first == '/') {
            state = State::EndTag;
          } else if (first == '?') {
            skipUntil(">");
          } else if (first == '!') {
            if (opening == "!--") {
              skipUntil("-->");
            } else if (opening == "![CDATA[") {
              skipUntil("]]>");
            } else if (c == '>') {
              state = State::Text;
            } else if (std::string("!--").compare(0, opening.size(), opening) != 0 &&
                       std::string("![CDATA[").compare(0, opening.size(), opening) != 0) {
              skipUntil(">");
            }
          } else if (std::isalpha(first) || first == '_' || first >= 127) {
            state = State::Element;
            prev = c;
          } else if (c == '>') {
            state = State::Text;
          } else {
            skipUntil(">");
          }
          break;
        }
        case State::Element:
          if (c == '"' || c == '\'') {
            quote = c;
            state = State::Quoted;
          } else if (c == '>') {
            if (prev != '/' && ++depth > limit) tooDeep = true;
            state = State::Text;
          }
          prev = c;
          break;
        case State::Quoted:
          if (c == quote) state = State::Element;
          prev = c;
          break;
        case State::EndTag:
          if (c == '>') {
            if (depth > 0) --depth;
            state = State::Text;
          }
          break;
        case State::Skip:
          recent += c;
          if (recent.size() > terminator.size()) recent.erase(0, 1);
          if (recent == terminator) state = State::Text;
          break;
      }
    }
  }
  return tooDeep;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The first "Selected" child has text other than exactly "true".
bool IsDeselected(const TiXmlElement* parent) {
  const TiXmlElement* selected = parent->FirstChildElement("Selected");
  if (selected == nullptr) return false;
  const char* text = selected->GetText();
  return text != nullptr && std::strcmp(text, "true") != 0;
}

}  // namespace

bool BookStore::LoadZoreRuviveCollection(const char* filePath, bool storeText, bool readAll) {
  ResetMeta(filePath);
  quoteCount = 0;
  path = filePath;
  title = "ZoreRuvive collection: '" + title + "'";
  infoText.clear();
  linkCaption = kCollectionSiteCaption;
  linkUrl = kCollectionSiteUrl;

  // A broken collection becomes a book whose one quote says why.
  auto fail = [&](const char* prefix, const char* suffix) {
    quotes.clear();
    quoteCount = 1;
    loaded = storeText;
    try {
      if (storeText) quotes.push_back(prefix + path + suffix);
    } catch (const std::exception&) {
      UnloadQuotes();
    }
    return false;
  };
  const char* const kLoadError = "ERROR: Failed to load file doc from zoreruvive file '";
  const char* const kRootError =
      "ERROR: Failed to find expected root node 'ArrayOfQuotePage' from zoreruvive file '";

  try {
    // Opened here, not by the parser, so that the file is closed whatever happens.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath, "rb"));
    if (!file) return fail(kLoadError, "'.");
    if (NestsDeeperThan(file.get(), kMaxCollectionDepth) || std::fseek(file.get(), 0, SEEK_SET) != 0) {
      return fail(kLoadError, "'.");
    }
    if (!storeText) {
      // Header-only and count-only reads stream the file: a huge collection
      // is never held whole, and the answers are those of the full parse.
      const CollectionScanResult scan = ScanCollection(file.get(), kMaxCollectionDepth);
      file.reset();
      if (scan.outcome == CollectionScanResult::Outcome::LoadFailed) return fail(kLoadError, "'.");
      if (scan.outcome == CollectionScanResult::Outcome::NoRoot) return fail(kRootError, "'.");
      if (readAll) quoteCount = scan.quotes < INT_MAX ? static_cast<int>(scan.quotes) : INT_MAX;
    } else {
      TiXmlDocument document(filePath);
      if (!document.LoadFile(file.get())) return fail(kLoadError, "'.");
      file.reset();
      const TiXmlElement* root = document.FirstChildElement("ArrayOfQuotePage");
      if (root == nullptr) return fail(kRootError, "'.");
      try {
        for (const TiXmlElement* page = root->FirstChildElement("QuotePage"); page != nullptr;
             page = page->NextSiblingElement("QuotePage")) {
          const TiXmlElement* items = page->FirstChildElement("Items");
          if (items == nullptr || IsDeselected(page)) continue;
          for (const TiXmlElement* item = items->FirstChildElement("SelectableQuote");
               item != nullptr; item = item->NextSiblingElement("SelectableQuote")) {
            if (IsDeselected(item)) continue;
            const TiXmlElement* extra = item->FirstChildElement("AdditionalInformation");
            const TiXmlElement* textElement = item->FirstChildElement("Text");
            if (textElement == nullptr || textElement->GetText() == nullptr) continue;
            std::string quote = textElement->GetText();
            if (extra != nullptr && extra->GetText() != nullptr) {
              quote += "\n - ";
              quote += extra->GetText();
            }
            quote = KV_ReplaceHtmlEntities(quote);
            KV_TrimWhitespace(quote);
            if (quote.empty()) continue;
            AddQuote(quote.data(), quote.size(), storeText);
          }
        }
      } catch (const std::exception&) {
        // Out of memory ends the reading like a read error.
      }
    }
  } catch (const std::exception&) {
    // Out of memory while parsing: the document could not be loaded.
    return fail(kLoadError, "'.");
  }

  loaded = storeText;
  try {
    if (storeText && quoteCount == 0) {
      quotes.push_back("No active quotes found in zoreruvive file " + path + ".");
      quoteCount = 1;
    }
  } catch (const std::exception&) {
    UnloadQuotes();
  }
  return true;
}
