#include "books/QuoteList.h"

#include <cstring>

QuoteList& QuoteList::operator=(const QuoteList& other) {
  if (this == &other) return *this;
  QuoteList copy;
  for (std::string_view text : other) copy.push_back(text);
  *this = std::move(copy);
  return *this;
}

QuoteList& QuoteList::operator=(QuoteList&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  spans_ = std::move(other.spans_);
  current_ = other.current_;
  used_ = other.used_;
  room_ = other.room_;
  nextBlock_ = other.nextBlock_;
  other.clear();
  return *this;
}

void QuoteList::push_back(std::string_view text) {
  if (spans_.size() == spans_.capacity()) spans_.reserve(spans_.empty() ? 64 : spans_.size() * 2);
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.empty() ? 16 : blocks_.size() * 2);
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
    // Blocks grow with the book, so a small book stays small.
    blocks_.emplace_back(new char[nextBlock_]);
    current_ = at = blocks_.back().get();
    used_ = 0;
    room_ = nextBlock_;
    nextBlock_ = nextBlock_ >= kMaxBlock ? kMaxBlock : nextBlock_ * 2;
    if (nextBlock_ > kMaxBlock) nextBlock_ = kMaxBlock;
  }
  if (shared) {
    used_ += text.size();
    room_ -= text.size();
  }
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  spans_.emplace_back(at, text.size());  // room reserved above: cannot throw
}

void QuoteList::clear() {
  std::vector<std::string_view>().swap(spans_);
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  current_ = nullptr;
  used_ = room_ = 0;
  nextBlock_ = kMinBlock;
}

void QuoteList::reserve_text(size_t bytes) {
  if (!empty() || current_ != nullptr) return;
  // A little room for text that grows while it is joined (an LF read as "\n").
  size_t wanted = bytes + bytes / 64 + 64;
  nextBlock_ = wanted < kMinBlock ? kMinBlock : (wanted > kMaxFirstBlock ? kMaxFirstBlock : wanted);
}

void QuoteList::shrink_to_fit() {
  if (spans_.capacity() - spans_.size() > spans_.size() / 8) spans_.shrink_to_fit();
}
