// Reads a file line by line with the Windows C run time's text-mode rules on
// every platform: CR LF reads as LF, the byte 0x1A ends the file, a line is
// everything up to the next LF (no length limit). A UTF-8 byte-order mark at the
// start of the file is skipped. Reads in large blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace books {

// The size of an open file in bytes (also past 2 GB), or -1 when it cannot be
// told; the file is left at its start.
long long FileSize(std::FILE* file);

struct TextLine {
  // The line, or its first `keepLimit` bytes; valid until the next Next().
  std::string_view text;
  // Length of the whole line (its final CR of a CR LF not counted).
  unsigned long long length = 0;
  // A byte past the kept prefix is not in the reader's ignorable set.
  bool tailHasOther = false;
};

// Sees every byte of every line, in order and whatever the keep limit (a final
// CR of a CR LF included), so a bounded read can still judge a long line whole.
class LineBytesSink {
 public:
  virtual void Bytes(const char* data, size_t size) = 0;

 protected:
  ~LineBytesSink() = default;
};

class TextFileReader {
 public:
  // `keepLimit` bounds the bytes kept of one line; the rest of a longer line
  // is only measured and scanned against `ignorable` (256 flags; CR must be in
  // it). No limit keeps every line whole.
  explicit TextFileReader(size_t keepLimit = static_cast<size_t>(-1),
                          const bool* ignorable = nullptr);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool Open(const char* path);
  // Back to the first line; false when the file cannot be positioned.
  bool Rewind();
  // The next line; false at the end of the file or on a read error.
  bool Next(TextLine& line);
  // Where the line last returned begins in the file.
  long long LineStart() const { return lineStart_; }
  // Reads the line that begins at `start` (a LineStart) again, keeping up to
  // `keep` bytes of it whatever the reader's own keep limit, and goes on after
  // it. False when the file cannot be positioned or read there.
  bool ReadLineAgain(long long start, size_t keep, std::string& line);
  // A read error ended the file early.
  bool Failed() const { return failed_; }
  // The file's size when it was opened; -1 when it cannot be told.
  long long Size() const { return size_; }
  void SetLineBytesSink(LineBytesSink* sink) { sink_ = sink; }

 private:
  bool Fill();
  bool SkipByteOrderMark();
  void Keep(const char* data, size_t size);

  std::FILE* file_ = nullptr;
  // Not zero-filled: only the bytes the reads bring in are touched.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t nextRead_ = 0;
  long long size_ = -1;      // the file's size at Open; -1 when unknown
  long long readSoFar_ = 0;  // the file position: bytes read since its start
  long long bufferStart_ = 0;  // where the buffer's first byte lies in the file
  long long lineStart_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
  size_t keepLimit_;
  const bool* ignorable_;
  std::string carry_;
  unsigned long long length_ = 0;
  bool tailHasOther_ = false;
  char lastByte_ = 0;
  LineBytesSink* sink_ = nullptr;
};

// Ignorable set of the text reader's bounded reads: blank, tab and CR.
extern const bool* const kBlankTabCr;

// Bytes kept of one line in header-only and count-only reads.
constexpr size_t kBoundedLineKeep = 1u << 20;
// A header line's meta data come from at most this much of it, in every mode.
constexpr size_t kHeaderLineKeep = 16u << 20;

}  // namespace books
