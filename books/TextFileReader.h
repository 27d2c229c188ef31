// Reads a file line by line with the Windows C run time's text-mode rules on
// every platform: CR LF reads as LF, the character 0x1A ends the file, a line is
// everything up to the next LF (no length limit). The lines are the file's text
// in the program's ANSI code page, decoded as the utility library decides a
// hand-made text's encoding (a byte-order mark; unmarked UTF-8; else ANSI bytes
// as they are). Reads and decodes in large blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kvutils/Kvutils_encoding.h"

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
  // The next line; false at the end of the file, on a read error, or when the
  // file must be read again from its start (TakeRestart).
  bool Next(TextLine& line);
  // An unmarked file read as UTF-8 proved not to be UTF-8 after lines holding
  // multi-byte characters were given: those lines were wrong. True once; the
  // reader is back at the first line and reads the file as ANSI from now on.
  bool TakeRestart();
  bool Restarting() const { return restarted_; }
  // Where the line last returned begins in the file's text.
  long long LineStart() const { return lineStart_; }
  // Reads the line that begins at `start` (a LineStart) again, keeping up to
  // `keep` bytes of it whatever the reader's own keep limit, and goes on after
  // it. False when the file cannot be positioned or read there.
  bool ReadLineAgain(long long start, size_t keep, std::string& line);
  // A read error ended the file early.
  bool Failed() const { return failed_; }
  // The file's size when it was opened; -1 when it cannot be told.
  long long Size() const { return size_; }
  // About the most bytes the file's text can take: its size, half of it for a
  // file marked UTF-16; -1 when the size cannot be told.
  long long TextSizeBound() const;
  // The encoding as far as the file was read.
  KV_TextEncoding Encoding() const { return decoder_.Encoding(); }
  void SetLineBytesSink(LineBytesSink* sink) { sink_ = sink; }

 private:
  bool Fill();
  bool ToStart();
  void Keep(const char* data, size_t size);

  std::FILE* file_ = nullptr;
  // Not zero-filled: only the bytes the reads bring in are touched.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  KV_TextDecoder decoder_{true};
  bool readAsAnsi_ = false;  // the file proved not to be UTF-8
  bool restarted_ = false;
  KV_TextEncoding marked_ = KV_TextEncoding::Ansi;  // what the file's mark names
  const char* data_ = nullptr;  // the decoded text of the last block
  size_t pos_ = 0;
  size_t end_ = 0;
  size_t nextRead_ = 0;
  long long size_ = -1;      // the file's size at Open; -1 when unknown
  long long readSoFar_ = 0;  // the file position: bytes read since its start
  long long textSoFar_ = 0;    // bytes of text decoded since the file's start
  long long bufferStart_ = 0;  // where the block's first byte lies in the text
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
