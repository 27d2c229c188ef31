// Collections: XML files of quotation pages with selectable quotes.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "books/BookStore.h"
#include "books/TextFileReader.h"
#include "kvutils/Kvutils.h"
#include "kvutils/Kvutils_mini.h"
#include "tinyxml.h"

namespace {

const char* const kCollectionSiteCaption = "zoreruvive.com website";
const char* const kCollectionSiteUrl = "https://www.zoreruvive.com/";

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
    // Every mode parses the whole file, which takes several times its size.
    const long long size = books::FileSize(file.get());
    if (size < 0 || size > kCollectionMaxFileSize) return fail(kLoadError, "'.");
    TiXmlDocument document(filePath);
    if (!document.LoadFile(file.get())) return fail(kLoadError, "'.");
    file.reset();
    const TiXmlElement* root = document.FirstChildElement("ArrayOfQuotePage");
    if (root == nullptr) return fail(kRootError, "'.");
    if (storeText || readAll) {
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
