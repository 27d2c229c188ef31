#include "books/QuoteList.h"

#include <cstring>
#include <new>

QuoteList& QuoteList::operator=(QuoteList&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  chunks_ = std::move(other.chunks_);
  count_ = other.count_;
  current_ = other.current_;
  used_ = other.used_;
  room_ = other.room_;
  nextBlock_ = other.nextBlock_;
  other.clear();
  return *this;
}

QuoteList& QuoteList::operator=(const QuoteList& other) {
  if (this == &other) return *this;
  QuoteList copy;
  for (size_t i = 0; i < other.size(); ++i) copy.push_back(other[i]);
  *this = std::move(copy);
  return *this;
}

void QuoteList::push_back(std::string_view text) {
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.empty() ? 16 : blocks_.size() * 2);
  if ((count_ >> kChunkShift) == chunks_.size()) {
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.empty() ? 16 : chunks_.size() * 2);
    chunks_.emplace_back(new Span[kChunk]);
  }
  char* at;
  bool shared = true;
  if (text.size() <= room_) {
    at = current_ + used_;
  } else if (text.size() > nextBlock_ / 4) {
    // A long quote gets a block of its own; the shared block stays in use.
    blocks_.emplace_back(new char[text.size()]);
    at = blocks_.back().get();
    shared = false;
  } else {
    // Blocks grow with the book, so a small book stays small. A big first
    // block that cannot be had falls back to the smallest size.
    char* block = new (std::nothrow) char[nextBlock_];
    if (block == nullptr) {
      nextBlock_ = kMinBlock;
      if (text.size() > nextBlock_ / 4) throw std::bad_alloc();
      block = new char[nextBlock_];
    }
    blocks_.emplace_back(block);
    current_ = at = block;
    used_ = 0;
    room_ = nextBlock_;
    nextBlock_ = nextBlock_ >= kMaxBlock / 2 ? kMaxBlock : nextBlock_ * 2;
  }
  if (shared) {
    used_ += text.size();
    room_ -= text.size();
  }
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  chunks_[count_ >> kChunkShift][count_ & (kChunk - 1)] = Span{at, text.size()};
  ++count_;
}

void QuoteList::clear() {
  std::vector<std::unique_ptr<Span[]>>().swap(chunks_);
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  count_ = 0;
  current_ = nullptr;
  used_ = room_ = 0;
  nextBlock_ = kMinBlock;
}

void QuoteList::reserve_text(size_t bytes) {
  if (!blocks_.empty()) return;
  // A little room for text that grows while it is joined (an LF read as "\n").
  size_t wanted = bytes + bytes / 64 + 64;
  nextBlock_ = wanted < kMinBlock ? kMinBlock : (wanted > kMaxFirstBlock ? kMaxFirstBlock : wanted);
}
