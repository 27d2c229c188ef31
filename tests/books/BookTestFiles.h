// File helpers of the book tests, beside the shared temporary folder.
#pragma once

#include <string>
#include <vector>

#include "books/QuoteList.h"
#include "tests/support/TempFolder.h"

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Sets the file's last-write time to `ticks` (100 ns units since 1601).
bool SetWriteTime(const std::string& path, unsigned long long ticks);

// The quotes as strings, for comparisons.
std::vector<std::string> Items(const QuoteList& quotes);
