// The collection reader (XML parsed by TinyXML) in its three reading modes.
#include <algorithm>
#include <string>
#include <vector>

#include "BookChecks.h"
#include "FuzzSupport.h"
#include "books/BookStore.h"
#include "books/CollectionScan.h"
#include "tinyxml.h"

using fuzz::Printable;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past these the reader refuses a document that the parser would load.
constexpr int kDepthLimit = kCollectionMaxDepth;

struct Extent {
  int depth = 0;          // deepest element
  size_t longestName = 0;  // of an element or attribute
  int mostAttributes = 0;  // on one element
};

void Measure(const TiXmlElement* element, int depth, Extent& extent) {
  if (depth > extent.depth) extent.depth = depth;
  extent.longestName = std::max(extent.longestName, std::string(element->Value()).size());
  int attributes = 0;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    ++attributes;
    extent.longestName = std::max(extent.longestName, std::string(a->Name()).size());
  }
  extent.mostAttributes = std::max(extent.mostAttributes, attributes);
}

// Iterative: the walk must not itself overflow the stack.
Extent MeasureDocument(const TiXmlNode* root) {
  Extent extent;
  const TiXmlNode* node = root->FirstChild();
  int depth = 1;
  while (node != nullptr) {
    if (node->ToElement() != nullptr) Measure(node->ToElement(), depth, extent);
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      ++depth;
      continue;
    }
    while (node != nullptr && node->NextSibling() == nullptr) {
      node = node->Parent();
      --depth;
      if (node == root) return extent;
    }
    if (node != nullptr) node = node->NextSibling();
  }
  return extent;
}

bool WithinBounds(const Extent& extent) {
  return extent.depth <= kDepthLimit && extent.longestName <= kCollectionMaxNameLength &&
         extent.mostAttributes <= kCollectionMaxAttributes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteFile("quotes.xwqs", data, size);

  BookStore header;
  const bool headerOk = header.LoadQuoteFile(path.c_str(), false, false);
  fuzz::CheckStoreAfterRead(header, false, "header-only");
  BookStore count;
  const bool countOk = count.LoadQuoteFile(path.c_str(), false, true);
  fuzz::CheckStoreAfterRead(count, false, "count-only");
  BookStore full;
  const bool fullOk = full.LoadQuoteFile(path.c_str(), true, true);
  fuzz::CheckStoreAfterRead(full, true, "full load");

  FUZZ_CHECK(headerOk == countOk && countOk == fullOk, "the modes disagree on the document");
  FUZZ_CHECK(full.title == "ZoreRuvive collection: '" + path + "'", Printable(full.title));
  if (!fullOk) {
    // A broken collection is a book of one quote that says why.
    FUZZ_CHECK(header.quoteCount == 1 && count.quoteCount == 1 && full.quoteCount == 1,
               "a broken collection counts one quote");
    FUZZ_CHECK(std::string(full.quotes[0]).rfind("ERROR: Failed to ", 0) == 0,
               Printable(std::string(full.quotes[0])));
  } else {
    FUZZ_CHECK(header.quoteCount == 0, "the header-only read counts no quote");
    if (count.quoteCount == 0) {
      FUZZ_CHECK(full.quoteCount == 1 &&
                     std::string(full.quotes[0]) ==
                         "No active quotes found in zoreruvive file " + path + ".",
                 "a collection without selected quotes gets the one explaining quote");
    } else {
      FUZZ_CHECK(count.quoteCount == full.quoteCount,
                 "count-only read counted " + std::to_string(count.quoteCount) +
                     ", full load " + std::to_string(full.quoteCount));
      for (const std::string& q : fuzz::Quotes(full.quotes)) {
        FUZZ_CHECK(!q.empty() && !IsSpace(q.front()) && !IsSpace(q.back()), Printable(q));
      }
    }
  }
  // The reader parsed the document (it loaded, or only lacked the root) exactly
  // when the parser loads it and it lies within the reader's bounds. Inputs
  // are small enough for the parser's recursion here.
  const bool parsed =
      fullOk || std::string(full.quotes[0]).rfind("ERROR: Failed to find expected root", 0) == 0;
  TiXmlDocument document(path.c_str());
  if (document.LoadFile()) {
    const Extent extent = MeasureDocument(&document);
    FUZZ_CHECK(parsed == WithinBounds(extent),
               std::string(parsed ? "loaded" : "refused") + " a document " +
                   std::to_string(extent.depth) + " deep, names up to " +
                   std::to_string(extent.longestName) + " bytes, up to " +
                   std::to_string(extent.mostAttributes) + " attributes");
  } else {
    FUZZ_CHECK(!parsed, "loaded a document the parser refuses");
  }
  const std::vector<std::string> quotes = fuzz::Quotes(full.quotes);
  fuzz::CheckQuoteAccess(full);
  full.SetLoaded(true);
  FUZZ_CHECK(fuzz::Quotes(full.quotes) == quotes,
             "a second full load differs");
  return 0;
}
