// A streaming pass over a collection file that answers what a full parse
// would: whether the document loads, whether it has the collection root, and
// how many quotes a full load takes from it. It holds a small window of the
// file, never the whole text or a document tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Bounds no real collection comes near: elements nested in one another, the
// length of an element or attribute name, attributes on one element. The
// parser recurses once per nesting level and compares attribute names
// pairwise, so past these a document is refused rather than parsed.
constexpr int kCollectionMaxDepth = 1000;
constexpr size_t kCollectionMaxNameLength = 4096;
constexpr int kCollectionMaxAttributes = 1024;

struct CollectionScanResult {
  enum class Outcome { LoadFailed, NoRoot, Loaded, Refused };
  Outcome outcome = Outcome::LoadFailed;
  uint64_t quotes = 0;  // when Loaded: the selected, non-empty quotes
};

// Reads `file` from its start by the rules TinyXML applies when it loads the
// same file with its default settings.
CollectionScanResult ScanCollection(std::FILE* file);
