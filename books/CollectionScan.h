// A streaming pass over a collection file that answers what a full parse
// would: whether the document loads, whether it has the collection root, and
// how many quotes a full load takes from it. It holds a small window of the
// file, never the whole text or a document tree.
#pragma once

#include <cstdint>
#include <cstdio>

struct CollectionScanResult {
  enum class Outcome { LoadFailed, NoRoot, Loaded };
  Outcome outcome = Outcome::LoadFailed;
  uint64_t quotes = 0;  // when Loaded: the selected, non-empty quotes
};

// Reads `file` from its current position to the end, by the rules TinyXML
// applies when it loads the same bytes with its default settings. A document
// nesting deeper than `maxDepth` elements fails to load.
CollectionScanResult ScanCollection(std::FILE* file, int maxDepth);
