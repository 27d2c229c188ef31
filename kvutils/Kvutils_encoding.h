// How the program reads text that people make by hand (books, "Orvane.ini",
// "ConfigDir.ini", skins): one decision of the encoding and one conversion into
// the program's ANSI text, for every reader.
//
//   - A byte-order mark at the start names the encoding: UTF-8, UTF-16 LE or
//     UTF-16 BE. The mark is no text.
//   - Without a mark, text that is valid UTF-8 throughout and holds at least one
//     multi-byte sequence is UTF-8 (what editors save by default today).
//   - Anything else is ANSI: its bytes pass unchanged.
//
// Decoded text becomes ANSI text through the system's conversion: a character the
// code page lacks comes out as its nearest character or '?'. Builds on any
// platform; off Windows a stand-in conversion keeps the characters up to U+00FF.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class KV_TextEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// The encoding a byte-order mark at the start of `size` bytes names, with the
// mark's length; Ansi and 0 when they begin with no mark.
KV_TextEncoding KV_MarkedEncoding(const char* bytes, size_t size, size_t& markLength);

// The ANSI form of `count` UTF-16 code units holding whole characters, written to
// `out`, which has room for count * KV_AnsiBytesPerUnit() bytes; returns the
// number of bytes written. The system's conversion (best fit, else '?').
size_t KV_AnsiFromUtf16(const wchar_t* units, size_t count, char* out);
// The most bytes one UTF-16 code unit can take in the ANSI code page.
size_t KV_AnsiBytesPerUnit();
// For a single-byte ANSI code page: the byte of every UTF-16 code unit that is a
// character of its own (not a surrogate), as the system's conversion gives it;
// null for any other code page.
const unsigned char* KV_AnsiByteTable();
// The same for a whole string.
std::string KV_AnsiFromUtf16(const std::wstring& units);
// True when the code page holds every character of the UTF-16 text as it is (a
// nearest character or '?' does not count).
bool KV_AnsiHoldsUtf16(const std::wstring& units);

// Decodes one text from its bytes, given in pieces of any size, into the program's
// ANSI text.
class KV_TextDecoder {
 public:
  // With `endAtCtrlZ` the text ends at the character 0x1A, as a text-mode read of
  // the Windows C run time ends a file there.
  explicit KV_TextDecoder(bool endAtCtrlZ = false) : endAtCtrlZ_(endAtCtrlZ) {}
  KV_TextDecoder(const KV_TextDecoder&) = delete;
  KV_TextDecoder& operator=(const KV_TextDecoder&) = delete;

  // A new text, whose encoding its first bytes decide.
  void Reset();
  // A new text in `encoding`, without a byte-order mark.
  void Reset(KV_TextEncoding encoding);

  // The same text goes on at another place (its reader moved): bytes of a cut
  // character kept waiting are dropped.
  void Seeked() {
    pendingSize_ = 0;
    ended_ = false;
  }

  // Decodes the next `size` bytes (`last`: none follow). The text is valid until
  // the next call; it may point into `bytes` when they pass unchanged, and may be
  // empty while a character cut at the end waits for the bytes that complete it.
  std::string_view Decode(const char* bytes, size_t size, bool last);
  // The same for bytes with `headroom` writable bytes in front of them, where the
  // bytes of a cut character kept from the last piece go (at most 3) instead of
  // into a copy of the whole piece.
  static constexpr size_t kHeadroom = 4;
  std::string_view Decode(char* bytes, size_t size, bool last, size_t headroom);
  // The same as UTF-16 code units appended to `units`. False when the text is
  // ANSI, or an unmarked text proved to be: its bytes from the first one on are the
  // text, and what this gave before is void.
  bool DecodeUnits(const char* bytes, size_t size, bool last, std::wstring& units);

  // An unmarked text read as UTF-8 proved not to be UTF-8 after multi-byte
  // sequences had been decoded: what it gave is wrong. True once; the text is then
  // to be given again from its first byte, and is read as ANSI.
  bool TakeRestart();
  // The text ended at a 0x1A character: nothing after it is decoded.
  bool Ended() const { return ended_; }
  // The encoding as far as the text was read: an unmarked text counts as ANSI until
  // a multi-byte sequence came.
  KV_TextEncoding Encoding() const;
  // Bytes of a text pass unchanged: ANSI, or an unmarked text so far.
  bool PassesBytes() const { return state_ == State::Ansi; }

 private:
  enum class State { Mark, Ansi, Utf8, Utf8Unmarked, Utf16Le, Utf16Be };

  // `room`: the piece's first byte, with kHeadroom writable bytes before it; or null.
  std::string_view DecodePiece(const char* bytes, size_t size, bool last, char* room);
  // Judges the mark from the bytes seen; false while they are too few to tell.
  bool JudgeMark(const unsigned char*& p, const unsigned char* end, bool last);
  // The bytes to decode: pending ones in front of the piece, the mark judged.
  // False while the mark cannot be told yet.
  bool Begin(const unsigned char*& p, const unsigned char*& end, const char* bytes, size_t size,
             bool last, char* room = nullptr);
  // Decodes into the sink. An unmarked text that proves ANSI leaves rawFrom_ at
  // the bytes that pass unchanged from there on; bytes of a cut character go to
  // pending_.
  template <class Sink>
  void DecodeInto(const unsigned char* p, const unsigned char* end, bool last, Sink& sink);
  template <class Sink>
  void DecodeUtf8(const unsigned char* p, const unsigned char* end, bool last, Sink& sink);
  template <class Sink>
  void DecodeUtf16(const unsigned char* p, const unsigned char* end, bool last, Sink& sink);
  template <bool Little, class Sink>
  void DecodeUtf16In(const unsigned char* p, const unsigned char* end, bool last, Sink& sink);
  void Reserve(size_t bytes);

  bool endAtCtrlZ_;
  State state_ = State::Mark;
  bool multiByteSeen_ = false;
  bool restart_ = false;
  bool ended_ = false;
  unsigned char pending_[4] = {};
  size_t pendingSize_ = 0;
  std::vector<unsigned char> scratch_;  // pending bytes followed by the next piece
  std::vector<wchar_t> units_;
  const char* rawFrom_ = nullptr;  // bytes that pass unchanged after the decoded ones
  std::unique_ptr<char[]> out_;  // not zero-filled: only what is written is touched
  size_t outCapacity_ = 0;
};

// A whole text at once, as the decoder reads it.
std::string KV_DecodeText(std::string_view bytes);
// A whole text as UTF-16 code units; false for ANSI text (whose bytes are the
// text). `known`: the text's encoding, when it is known and the text has no mark.
bool KV_DecodeTextUnits(std::string_view bytes, std::wstring& units,
                        const KV_TextEncoding* known = nullptr);
