// The quote texts of a loaded book, packed into large blocks: one heap
// allocation per block of text and per 4096 quotes instead of one per quote,
// so a full load costs little more than reading the file and needs little
// more memory than the file's size. Nothing is ever moved once stored.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QuoteList {
 public:
  QuoteList() = default;
  QuoteList(QuoteList&& other) noexcept { *this = std::move(other); }
  QuoteList& operator=(QuoteList&& other) noexcept;
  QuoteList(const QuoteList& other) { *this = other; }
  QuoteList& operator=(const QuoteList& other);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The quote's text; valid until the list is cleared or destroyed.
  std::string_view operator[](size_t index) const {
    const Span& span = chunks_[index >> kChunkShift][index & (kChunk - 1)];
    return std::string_view(span.data, span.size);
  }

  // Appends a copy of the text. Strong guarantee: on bad_alloc no quote is added.
  void push_back(std::string_view text);
  // Erases every quote and gives the memory back.
  void clear();
  // Sizes the next block for about `bytes` of text (the file's size before a
  // full load), so a book smaller than the cap takes one block.
  void reserve_text(size_t bytes);

 private:
  static constexpr size_t kMinBlock = 64 * 1024;
  static constexpr size_t kMaxBlock = 1024 * 1024;
  static constexpr size_t kMaxFirstBlock = 16 * 1024 * 1024;
  static constexpr size_t kChunkShift = 12;
  static constexpr size_t kChunk = size_t{1} << kChunkShift;

  std::vector<std::unique_ptr<char[]>> blocks_;
  // A plain pair, so a new chunk is not written over before use: a small book
  // touches only the pages of the spans it fills.
  struct Span {
    const char* data;
    size_t size;
  };

  std::vector<std::unique_ptr<Span[]>> chunks_;  // kChunk spans each
  size_t count_ = 0;
  char* current_ = nullptr;  // the block short quotes are packed into
  size_t used_ = 0;          // bytes used in it
  size_t room_ = 0;          // bytes left in it
  size_t nextBlock_ = kMinBlock;
};
