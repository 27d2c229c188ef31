#include "books/TextFileReader.h"

#include <cstring>

namespace books {

namespace {

// The first read is small so a header-only read of a big book stays cheap.
constexpr size_t kFirstRead = 16 * 1024;
constexpr size_t kBlockRead = 512 * 1024;

struct ByteSet {
  bool flags[256];
};

constexpr ByteSet MakeBlankTabCr() {
  ByteSet set{};
  set.flags[static_cast<unsigned char>(' ')] = true;
  set.flags[static_cast<unsigned char>('\t')] = true;
  set.flags[static_cast<unsigned char>('\r')] = true;
  return set;
}

constexpr ByteSet kBlankTabCrSet = MakeBlankTabCr();

// Positions beyond 2 GB too (long is 32 bits on Windows).
int FileSeek(std::FILE* file, long long offset, int origin) {
#ifdef _WIN32
  return _fseeki64(file, offset, origin);
#else
  return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

long long FileTell(std::FILE* file) {
#ifdef _WIN32
  return _ftelli64(file);
#else
  return static_cast<long long>(ftello(file));
#endif
}

}  // namespace

long long FileSize(std::FILE* file) {
  if (FileSeek(file, 0, SEEK_END) != 0) return -1;
  const long long size = FileTell(file);
  return FileSeek(file, 0, SEEK_SET) == 0 ? size : -1;
}

const bool* const kBlankTabCr = kBlankTabCrSet.flags;

TextFileReader::TextFileReader(size_t keepLimit, const bool* ignorable)
    : keepLimit_(keepLimit), ignorable_(ignorable) {}

TextFileReader::~TextFileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileReader::Open(const char* path) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file_ == nullptr) return false;
  // The reader keeps its own buffer; stdio's would only add a copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  size_ = -1;
  if (FileSeek(file_, 0, SEEK_END) == 0) {
    size_ = FileTell(file_);
    if (FileSeek(file_, 0, SEEK_SET) != 0) {
      std::fclose(file_);
      file_ = nullptr;
      return false;
    }
  }
  // A look at the mark, for the size of the text; the decoder judges it itself.
  char mark[3];
  size_t markLength = 0;
  marked_ = KV_MarkedEncoding(mark, std::fread(mark, 1, sizeof mark, file_), markLength);
  nextRead_ = kFirstRead;
  readAsAnsi_ = restarted_ = false;
  if (!ToStart()) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

long long TextFileReader::TextSizeBound() const {
  if (size_ < 0) return -1;
  return marked_ == KV_TextEncoding::Utf16Le || marked_ == KV_TextEncoding::Utf16Be ? size_ / 2 : size_;
}

bool TextFileReader::Rewind() { return file_ != nullptr && ToStart(); }

// Back to the file's first byte, the text judged again (or read as ANSI once it
// proved to be); false when the file cannot be positioned there.
bool TextFileReader::ToStart() {
  std::clearerr(file_);
  if (FileSeek(file_, 0, SEEK_SET) != 0) return false;
  pos_ = end_ = 0;
  data_ = nullptr;
  readSoFar_ = textSoFar_ = bufferStart_ = lineStart_ = 0;
  atEnd_ = failed_ = false;
  if (readAsAnsi_) {
    decoder_.Reset(KV_TextEncoding::Ansi);
  } else {
    decoder_.Reset();
  }
  return true;
}

bool TextFileReader::TakeRestart() {
  const bool restarted = restarted_;
  restarted_ = false;
  return restarted;
}

bool TextFileReader::ReadLineAgain(long long start, size_t keep, std::string& line) {
  if (file_ == nullptr || restarted_) return false;
  if (Encoding() == KV_TextEncoding::Ansi) {
    // The text so far is the file's bytes: straight to the line.
    if (FileSeek(file_, start, SEEK_SET) != 0) return false;
    std::clearerr(file_);
    pos_ = end_ = 0;
    readSoFar_ = textSoFar_ = bufferStart_ = start;
    atEnd_ = failed_ = false;
    decoder_.Seeked();
  } else {
    // Decoded text: read it again from the start up to the line.
    if (!ToStart()) return false;
    while (bufferStart_ + static_cast<long long>(end_) <= start) {
      if (!Fill()) return false;
    }
    pos_ = static_cast<size_t>(start - bufferStart_);
  }
  const size_t keepLimit = keepLimit_;
  LineBytesSink* sink = sink_;
  keepLimit_ = keep;
  sink_ = nullptr;  // it saw these bytes already
  TextLine whole;
  bool read = false;
  try {
    read = Next(whole) && !failed_;
    if (read) line.assign(whole.text.data(), whole.text.size());
  } catch (...) {
    keepLimit_ = keepLimit;
    sink_ = sink;
    throw;
  }
  keepLimit_ = keepLimit;
  sink_ = sink;
  return read;
}

bool TextFileReader::Fill() {
  for (;;) {
    if (atEnd_ || file_ == nullptr || restarted_) return false;
    // Asks for no more than the rest of the file and one byte (a file that grew
    // is read on in further reads): Wine touches every page of the buffer a read
    // is given, and a page touched the first time is costly.
    size_t want = nextRead_;
    if (size_ >= 0) {
      const long long left = size_ > readSoFar_ ? size_ - readSoFar_ : 0;
      if (left < static_cast<long long>(want)) want = static_cast<size_t>(left) + 1;
    }
    if (capacity_ < want) {
      // Room in front for the bytes of a character cut by the last block.
      buffer_.reset(new char[KV_TextDecoder::kHeadroom + want]);
      capacity_ = want;
    }
    char* const block = buffer_.get() + KV_TextDecoder::kHeadroom;
    const size_t got = std::fread(block, 1, want, file_);
    readSoFar_ += static_cast<long long>(got);
    // The large reads only once a read came back full: a small book never asks
    // for them just to find the end of the file.
    if (got == want) {
      nextRead_ = kBlockRead;
      if (size_ >= 0 && readSoFar_ > size_) size_ = -1;  // the file grew: its size is not known
    }
    std::string_view text;
    if (got == 0) {
      atEnd_ = true;
      if (std::ferror(file_)) failed_ = true;
      text = decoder_.Decode(nullptr, 0, true);  // a character cut by the end
    } else {
      text = decoder_.Decode(block, got, false, KV_TextDecoder::kHeadroom);
    }
    if (decoder_.TakeRestart()) {
      // Not UTF-8 after all: everything again, as ANSI.
      readAsAnsi_ = true;
      if (!ToStart()) failed_ = atEnd_ = true;
      restarted_ = !failed_;
      return false;
    }
    // Text mode: the character 0x1A ends the file.
    if (decoder_.Ended()) atEnd_ = true;
    if (text.empty()) {
      if (atEnd_) return false;
      continue;  // a character cut at the block's end waits for the next block
    }
    data_ = text.data();
    bufferStart_ = textSoFar_;
    textSoFar_ += static_cast<long long>(text.size());
    pos_ = 0;
    end_ = text.size();
    return true;
  }
}

// Appends to the carried line within the keep limit; scans what falls beyond.
void TextFileReader::Keep(const char* data, size_t size) {
  if (size == 0) return;
  if (sink_ != nullptr) sink_->Bytes(data, size);
  size_t room = carry_.size() < keepLimit_ ? keepLimit_ - carry_.size() : 0;
  size_t take = size < room ? size : room;
  carry_.append(data, take);
  if (take < size && !tailHasOther_ && ignorable_ != nullptr) {
    for (size_t i = take; i < size; ++i) {
      if (!ignorable_[static_cast<unsigned char>(data[i])]) {
        tailHasOther_ = true;
        break;
      }
    }
  } else if (take < size && ignorable_ == nullptr) {
    tailHasOther_ = true;
  }
  length_ += size;
  lastByte_ = data[size - 1];
}

bool TextFileReader::Next(TextLine& line) {
  if (restarted_) return false;
  carry_.clear();
  length_ = 0;
  tailHasOther_ = false;
  lastByte_ = 0;
  bool started = false;
  lineStart_ = bufferStart_ + static_cast<long long>(pos_);
  for (;;) {
    if (pos_ == end_ && !Fill()) break;
    const char* start = data_ + pos_;
    size_t avail = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
    if (lf == nullptr) {
      Keep(start, avail);
      pos_ = end_;
      started = true;
      continue;
    }
    size_t size = static_cast<size_t>(lf - start);
    pos_ += size + 1;
    if (!started && size <= keepLimit_) {
      // The common case: the whole line lies in the buffer.
      if (sink_ != nullptr) sink_->Bytes(start, size);
      if (size > 0 && start[size - 1] == '\r') --size;
      line.text = std::string_view(start, size);
      line.length = size;
      line.tailHasOther = false;
      return true;
    }
    Keep(start, size);
    // CR LF reads as LF.
    if (length_ > 0 && lastByte_ == '\r') {
      --length_;
      if (carry_.size() > length_) carry_.pop_back();
    }
    line.text = carry_;
    line.length = length_;
    line.tailHasOther = tailHasOther_;
    return true;
  }
  if (!started || restarted_) return false;
  // The last line has no LF; a CR before the end of the file stays.
  line.text = carry_;
  line.length = length_;
  line.tailHasOther = tailHasOther_;
  return true;
}

}  // namespace books
