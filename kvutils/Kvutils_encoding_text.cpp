// The decision of a hand-made text's encoding and its decoding into ANSI text.
// No Win32 here: the conversion of characters is KV_AnsiFromUtf16's.
#include "kvutils/Kvutils_encoding.h"

#include <cstring>

namespace {

const wchar_t kReplacement = 0xFFFD;

// True when the 8 bytes at `p` are all below 0x80.
inline bool EightAscii(const unsigned char* p) {
  unsigned long long word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// How many of the 8 bytes at `p` are ASCII before the first that is not (or is
// 0x1A, with `ctrlZ`): 8 when all are.
inline int AsciiPrefix(const unsigned char* p, bool ctrlZ) {
  // The bytes in little-endian order, so that the lowest flag is the first byte's.
  unsigned long long word;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
#else
  std::memcpy(&word, p, sizeof word);
#endif
  unsigned long long special = word & 0x8080808080808080ULL;
  if (ctrlZ) {
    // A zero byte where 0x1A was; the lowest flag of this test is exact.
    const unsigned long long z = word ^ 0x1A1A1A1A1A1A1A1AULL;
    special |= (z - 0x0101010101010101ULL) & ~z & 0x8080808080808080ULL;
  }
  return special == 0 ? 8 : __builtin_ctzll(special) / 8;
}

bool AllAscii(const unsigned char* p, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    if (!EightAscii(p + i)) return false;
  }
  for (; i < size; ++i) {
    if (p[i] >= 0x80) return false;
  }
  return true;
}

// The length of the UTF-8 sequence a lead byte begins and the range its second
// byte must lie in (no overlong forms, no surrogates, nothing past U+10FFFF);
// 0 for a byte that begins none.
int SequenceLength(unsigned char lead, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return 4;
  }
  return 0;
}

}  // namespace

KV_TextEncoding KV_MarkedEncoding(const char* bytes, size_t size, size_t& markLength) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  markLength = 0;
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    markLength = 3;
    return KV_TextEncoding::Utf8;
  }
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    markLength = 2;
    return KV_TextEncoding::Utf16Le;
  }
  if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    markLength = 2;
    return KV_TextEncoding::Utf16Be;
  }
  return KV_TextEncoding::Ansi;
}

std::string KV_AnsiFromUtf16(const std::wstring& units) {
  if (units.empty()) return std::string();
  std::unique_ptr<char[]> out(new char[units.size() * KV_AnsiBytesPerUnit()]);
  return std::string(out.get(), KV_AnsiFromUtf16(units.data(), units.size(), out.get()));
}

void KV_TextDecoder::Reset() {
  state_ = State::Mark;
  multiByteSeen_ = restart_ = ended_ = false;
  pendingSize_ = 0;
}

void KV_TextDecoder::Reset(KV_TextEncoding encoding) {
  Reset();
  switch (encoding) {
    case KV_TextEncoding::Ansi: state_ = State::Ansi; break;
    case KV_TextEncoding::Utf8: state_ = State::Utf8; break;
    case KV_TextEncoding::Utf16Le: state_ = State::Utf16Le; break;
    case KV_TextEncoding::Utf16Be: state_ = State::Utf16Be; break;
  }
}

bool KV_TextDecoder::TakeRestart() {
  const bool restart = restart_;
  restart_ = false;
  return restart;
}

KV_TextEncoding KV_TextDecoder::Encoding() const {
  switch (state_) {
    case State::Utf8: return KV_TextEncoding::Utf8;
    case State::Utf8Unmarked: return multiByteSeen_ ? KV_TextEncoding::Utf8 : KV_TextEncoding::Ansi;
    case State::Utf16Le: return KV_TextEncoding::Utf16Le;
    case State::Utf16Be: return KV_TextEncoding::Utf16Be;
    default: return KV_TextEncoding::Ansi;
  }
}

bool KV_TextDecoder::JudgeMark(const unsigned char*& p, const unsigned char* end, bool last) {
  const size_t size = static_cast<size_t>(end - p);
  // A prefix of a mark may still become one.
  if (!last && size < 3) {
    static const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
    if (size == 0 || (size < 3 && std::memcmp(p, kUtf8Mark, size) == 0) ||
        (size == 1 && (p[0] == 0xFF || p[0] == 0xFE))) {
      return false;
    }
  }
  size_t mark = 0;
  switch (KV_MarkedEncoding(reinterpret_cast<const char*>(p), size, mark)) {
    case KV_TextEncoding::Utf8: state_ = State::Utf8; break;
    case KV_TextEncoding::Utf16Le: state_ = State::Utf16Le; break;
    case KV_TextEncoding::Utf16Be: state_ = State::Utf16Be; break;
    case KV_TextEncoding::Ansi: state_ = State::Utf8Unmarked; break;
  }
  p += mark;
  return true;
}

namespace {

// Where decoded characters go: UTF-16 code units, or ANSI bytes straight through
// a single-byte code page's table.
// Ascii8 takes `count` (up to 8) ASCII bytes of the 8 at `p`; the sink has room
// for all 8.
struct UnitSink {
  wchar_t* u;
  void Unit(wchar_t c) { *u++ = c; }
  void Pair(wchar_t high, wchar_t low) {
    *u++ = high;
    *u++ = low;
  }
  void Ascii8(const unsigned char* p, int count) {
    for (int i = 0; i < count; ++i) u[i] = p[i];
    u += count;
  }
};

struct ByteSink {
  char* o;
  const unsigned char* table;
  void Unit(wchar_t c) { *o++ = static_cast<char>(table[static_cast<unsigned short>(c)]); }
  void Pair(wchar_t high, wchar_t low) {
    const wchar_t pair[2] = {high, low};
    o += KV_AnsiFromUtf16(pair, 2, o);
  }
  void Ascii8(const unsigned char* p, int count) {
    std::memcpy(o, p, 8);
    o += count;
  }
};

}  // namespace

template <class Sink>
void KV_TextDecoder::DecodeUtf8(const unsigned char* p, const unsigned char* end, bool last, Sink& out) {
  // Locals only in the loop: a store through the sink's char pointer could touch
  // any member, and would make the compiler read them again after each one.
  Sink sink = out;
  const bool ctrlZ = endAtCtrlZ_;
  bool multiByte = false;
  while (p < end) {
    // ASCII eight bytes at a time, up to the first byte that is not.
    if (end - p >= 8) {
      const int ascii = AsciiPrefix(p, ctrlZ);
      sink.Ascii8(p, ascii);
      p += ascii;
      if (ascii == 8) continue;
    }
    const unsigned char lead = *p;
    if (lead < 0x80) {
      if (lead == 0x1A && ctrlZ) {
        ended_ = true;
        break;
      }
      sink.Unit(lead);
      ++p;
      continue;
    }
    // The common two- and three-byte characters first.
    if (end - p >= 3 || (end - p == 2 && lead < 0xE0)) {
      const unsigned char b1 = p[1];
      if (lead >= 0xC2 && lead <= 0xDF && (b1 & 0xC0) == 0x80) {
        sink.Unit(static_cast<wchar_t>(((lead & 0x1F) << 6) | (b1 & 0x3F)));
        p += 2;
        multiByte = true;
        continue;
      }
      if ((lead & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const unsigned c = ((lead & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
          sink.Unit(static_cast<wchar_t>(c));
          p += 3;
          multiByte = true;
          continue;
        }
      }
    }
    unsigned char low, high;
    const int length = SequenceLength(lead, low, high);
    int good = length == 0 ? 0 : 1;  // bytes that fit so far
    while (good > 0 && good < length && p + good < end) {
      const unsigned char next = p[good];
      if (next < (good == 1 ? low : 0x80) || next > (good == 1 ? high : 0xBF)) break;
      ++good;
    }
    if (length > 0 && good == length) {
      unsigned long c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
      for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
      if (c >= 0x10000) {
        c -= 0x10000;
        sink.Pair(static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      } else {
        sink.Unit(static_cast<wchar_t>(c));
      }
      p += length;
      multiByte = true;
      continue;
    }
    if (good > 0 && p + good == end && !last) {
      // Cut at the end of this piece: completed by the next one.
      pendingSize_ = static_cast<size_t>(end - p);
      std::memcpy(pending_, p, pendingSize_);
      break;
    }
    // Not UTF-8.
    if (state_ == State::Utf8Unmarked) {
      state_ = State::Ansi;
      if (multiByteSeen_ || multiByte) {
        restart_ = true;
      } else {
        // Only ASCII came before, which reads the same as ANSI: the rest passes.
        rawFrom_ = reinterpret_cast<const char*>(p);
      }
      break;
    }
    sink.Unit(kReplacement);  // one for the longest part that began a sequence
    p += good > 0 ? good : 1;
  }
  if (multiByte) multiByteSeen_ = true;
  out = sink;
}

namespace {

template <bool Little>
inline wchar_t Utf16Unit(const unsigned char* p) {
  return static_cast<wchar_t>(Little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]));
}

}  // namespace

template <class Sink>
void KV_TextDecoder::DecodeUtf16(const unsigned char* p, const unsigned char* end, bool last, Sink& sink) {
  if (state_ == State::Utf16Le) {
    DecodeUtf16In<true>(p, end, last, sink);
  } else {
    DecodeUtf16In<false>(p, end, last, sink);
  }
}

template <bool Little, class Sink>
void KV_TextDecoder::DecodeUtf16In(const unsigned char* p, const unsigned char* end, bool last, Sink& out) {
  Sink sink = out;  // locals only in the loop (see DecodeUtf8)
  const bool ctrlZ = endAtCtrlZ_;
  while (end - p >= 2) {
    const wchar_t c = Utf16Unit<Little>(p);
    // Most characters are neither surrogates nor the end of the text.
    if (c < 0xD800 && (c != 0x1A || !ctrlZ)) {
      sink.Unit(c);
      p += 2;
      continue;
    }
    if (c == 0x1A) {
      ended_ = true;
      out = sink;
      return;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (end - p < 4) {
        if (!last) break;  // the pair's second half comes with the next piece
        sink.Unit(kReplacement);
        p += 2;
        continue;
      }
      const wchar_t low = Utf16Unit<Little>(p + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        sink.Pair(c, low);
        p += 4;
      } else {
        sink.Unit(kReplacement);
        p += 2;
      }
      continue;
    }
    sink.Unit(c <= 0xDFFF ? kReplacement : c);
    p += 2;
  }
  if (p < end) {
    if (last) {
      sink.Unit(kReplacement);  // an odd byte at the end
    } else {
      pendingSize_ = static_cast<size_t>(end - p);
      std::memcpy(pending_, p, pendingSize_);
    }
  }
  out = sink;
}

template <class Sink>
void KV_TextDecoder::DecodeInto(const unsigned char* p, const unsigned char* end, bool last, Sink& sink) {
  if (state_ == State::Utf16Le || state_ == State::Utf16Be) {
    DecodeUtf16(p, end, last, sink);
  } else {
    DecodeUtf8(p, end, last, sink);
  }
}

bool KV_TextDecoder::Begin(const unsigned char*& p, const unsigned char*& end, const char* bytes,
                           size_t size, bool last, char* room) {
  p = reinterpret_cast<const unsigned char*>(bytes);
  end = p + size;
  // Bytes kept from the last piece go in front of this one: into the room before
  // it, else into a copy of it.
  if (pendingSize_ > 0 && room != nullptr) {
    std::memcpy(room - pendingSize_, pending_, pendingSize_);
    p = reinterpret_cast<const unsigned char*>(room - pendingSize_);
    pendingSize_ = 0;
  } else if (pendingSize_ > 0) {
    scratch_.resize(pendingSize_ + size);
    std::memcpy(scratch_.data(), pending_, pendingSize_);
    if (size > 0) std::memcpy(scratch_.data() + pendingSize_, bytes, size);
    p = scratch_.data();
    end = p + scratch_.size();
    pendingSize_ = 0;
  }
  if (state_ == State::Mark && !JudgeMark(p, end, last)) {
    pendingSize_ = static_cast<size_t>(end - p);
    std::memcpy(pending_, p, pendingSize_);
    return false;
  }
  rawFrom_ = nullptr;
  return true;
}

std::string_view KV_TextDecoder::Decode(const char* bytes, size_t size, bool last) {
  return DecodePiece(bytes, size, last, nullptr);
}

std::string_view KV_TextDecoder::Decode(char* bytes, size_t size, bool last, size_t headroom) {
  return DecodePiece(bytes, size, last, headroom >= kHeadroom ? bytes : nullptr);
}

std::string_view KV_TextDecoder::DecodePiece(const char* bytes, size_t size, bool last, char* room) {
  if (ended_) return std::string_view();
  const unsigned char* p;
  const unsigned char* end;
  if (!Begin(p, end, bytes, size, last, room)) return std::string_view();
  const size_t count = static_cast<size_t>(end - p);
  const bool ascii = (state_ == State::Utf8 || state_ == State::Utf8Unmarked) && AllAscii(p, count);
  if (state_ == State::Ansi || ascii) {
    // Bytes that pass unchanged; the text ends at a 0x1A.
    const char* from = reinterpret_cast<const char*>(p);
    size_t length = count;
    if (endAtCtrlZ_ && length > 0) {
      if (const void* z = std::memchr(from, 0x1A, length)) {
        length = static_cast<size_t>(static_cast<const char*>(z) - from);
        ended_ = true;
      }
    }
    return std::string_view(from, length);
  }
  size_t length = 0;
  if (const unsigned char* table = KV_AnsiByteTable()) {
    // A single-byte code page: straight to its bytes, at most one a byte read and
    // a replacement for a piece's cut end (a character past U+FFFF takes 4 bytes).
    Reserve(count + 1);
    ByteSink sink{out_.get(), table};
    DecodeInto(p, end, last, sink);
    length = static_cast<size_t>(sink.o - out_.get());
  } else {
    // At most one unit a byte read, and a replacement for a piece's cut end.
    if (units_.size() < count + 1) units_.resize(count + 1);
    UnitSink sink{units_.data()};
    DecodeInto(p, end, last, sink);
    const size_t units = static_cast<size_t>(sink.u - units_.data());
    Reserve(units * KV_AnsiBytesPerUnit());
    length = units > 0 ? KV_AnsiFromUtf16(units_.data(), units, out_.get()) : 0;
  }
  if (restart_) return std::string_view();
  if (rawFrom_ != nullptr) {
    // The rest of an unmarked text that proved ANSI passes unchanged.
    size_t raw = static_cast<size_t>(reinterpret_cast<const char*>(end) - rawFrom_);
    if (endAtCtrlZ_ && raw > 0) {
      if (const void* z = std::memchr(rawFrom_, 0x1A, raw)) {
        raw = static_cast<size_t>(static_cast<const char*>(z) - rawFrom_);
        ended_ = true;
      }
    }
    if (raw > 0) {
      if (outCapacity_ < length + raw) {
        std::unique_ptr<char[]> grown(new char[length + raw]);
        if (length > 0) std::memcpy(grown.get(), out_.get(), length);
        out_ = std::move(grown);
        outCapacity_ = length + raw;
      }
      std::memcpy(out_.get() + length, rawFrom_, raw);
      length += raw;
    }
  }
  return std::string_view(out_.get(), length);
}

void KV_TextDecoder::Reserve(size_t bytes) {
  if (outCapacity_ >= bytes) return;
  out_.reset(new char[bytes]);
  outCapacity_ = bytes;
}

bool KV_TextDecoder::DecodeUnits(const char* bytes, size_t size, bool last, std::wstring& units) {
  if (ended_) return state_ != State::Ansi;
  const unsigned char* p;
  const unsigned char* end;
  if (!Begin(p, end, bytes, size, last)) return true;
  if (state_ == State::Ansi) return false;
  const size_t count = static_cast<size_t>(end - p);
  if (units_.size() < count + 1) units_.resize(count + 1);
  UnitSink sink{units_.data()};
  DecodeInto(p, end, last, sink);
  if (state_ == State::Ansi) {  // not UTF-8 after all: the bytes are the text
    restart_ = false;
    return false;
  }
  units.append(units_.data(), static_cast<size_t>(sink.u - units_.data()));
  return true;
}

std::string KV_DecodeText(std::string_view bytes) {
  KV_TextDecoder decoder;
  decoder.Reset();
  std::string_view text = decoder.Decode(bytes.data(), bytes.size(), true);
  if (decoder.TakeRestart()) text = decoder.Decode(bytes.data(), bytes.size(), true);
  return std::string(text);
}

bool KV_DecodeTextUnits(std::string_view bytes, std::wstring& units, const KV_TextEncoding* known) {
  KV_TextDecoder decoder;
  if (known != nullptr) {
    decoder.Reset(*known);
  } else {
    decoder.Reset();
  }
  std::wstring decoded;
  if (!decoder.DecodeUnits(bytes.data(), bytes.size(), true, decoded)) return false;
  units.swap(decoded);
  return true;
}
