// The streaming collection pass. Each step follows the corresponding step of
// TinyXML's parser (document, element, attribute, text, comment, declaration,
// unknown) so that a file is accepted or refused exactly as a full load would
// be; only the parts a collection reader looks at are remembered.
#include "books/CollectionScan.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tinyxml.h"

namespace {

// TinyXML's own character tests and conversions, reached as a subclass may.
struct Tx : TiXmlBase {
  using TiXmlBase::ConvertUTF32ToUTF8;
  using TiXmlBase::GetChar;
  using TiXmlBase::IsAlpha;
  using TiXmlBase::IsAlphaNum;
  using TiXmlBase::IsWhiteSpace;
  using TiXmlBase::StringEqual;
};

// The parser's character classes as tables: it asks the C library per byte.
class CharClasses {
 public:
  CharClasses() {
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      const unsigned char u = static_cast<unsigned char>(i);
      space_[i] = Tx::IsWhiteSpace(c);
      // Names: the parser's tests are the same in every encoding.
      nameStart_[i] = Tx::IsAlpha(u, TIXML_ENCODING_UNKNOWN) || c == '_';
      name_[i] = Tx::IsAlphaNum(u, TIXML_ENCODING_UNKNOWN) || c == '_' || c == '-' || c == '.' || c == ':';
    }
  }
  bool space(char c) const { return space_[static_cast<unsigned char>(c)]; }
  bool nameStart(char c) const { return nameStart_[static_cast<unsigned char>(c)]; }
  bool name(char c) const { return name_[static_cast<unsigned char>(c)]; }

 private:
  bool space_[256];
  bool nameStart_[256];
  bool name_[256];
};

const CharClasses kClasses;

inline const CharClasses& Classes() { return kClasses; }

inline bool IsWs(char c) { return Classes().space(c); }

// The file's bytes as the parser sees them: CR LF and lone CR read as LF, and
// the text ends at the first NUL byte. Keeps only what lies ahead of the
// reading position.
class Input {
 public:
  // `length` is the file's size as the parser finds it; it reads no more, and
  // a file that ends sooner fails as its read does.
  Input(std::FILE* file, long length) : file_(file), remaining_(length), chunk_(64 * 1024) {}

  // The byte `k` places ahead; 0 past the end.
  char At(size_t k) {
    if (pos_ + k < buffer_.size()) return buffer_[pos_ + k];
    return Beyond(k);
  }
  // The text ahead, NUL-terminated, with at least `n` bytes or all that is left.
  const char* Ahead(size_t n) {
    At(n);
    return buffer_.c_str() + pos_;
  }
  void Skip(size_t n) { pos_ = pos_ + n < buffer_.size() ? pos_ + n : buffer_.size(); }
  bool failed() const { return failed_; }

 private:
  __attribute__((noinline)) char Beyond(size_t k) {
    while (pos_ + k >= buffer_.size() && !ended_) Read();
    return pos_ + k < buffer_.size() ? buffer_[pos_ + k] : 0;
  }

  void Read() {
    buffer_.erase(0, pos_);
    pos_ = 0;
    const size_t want = remaining_ < static_cast<long>(chunk_.size()) ? static_cast<size_t>(remaining_)
                                                                     : chunk_.size();
    const size_t got = want > 0 ? std::fread(chunk_.data(), 1, want, file_) : 0;
    remaining_ -= static_cast<long>(got);
    if (got == 0) {
      ended_ = true;
      failed_ = remaining_ > 0;
      return;
    }
    const char* p = chunk_.data();
    const char* const end = p + got;
    while (p < end) {
      if (afterCr_ && *p == '\n') ++p;
      afterCr_ = false;
      // Plain bytes up to the next CR or NUL go over in one piece.
      const size_t left = static_cast<size_t>(end - p);
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', left));
      const char* nul = static_cast<const char*>(std::memchr(p, '\0', cr != nullptr ? cr - p : left));
      const char* stop = nul != nullptr ? nul : cr != nullptr ? cr : end;
      buffer_.append(p, static_cast<size_t>(stop - p));
      if (stop == end) return;
      if (*stop == '\0') {
        ended_ = true;
        return;
      }
      buffer_ += '\n';
      afterCr_ = true;
      p = stop + 1;
    }
  }

  std::FILE* file_;
  long remaining_;
  std::vector<char> chunk_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool afterCr_ = false;
};

// What a collection reader asks of an element's text (the value of a text
// node): is it exactly "true", is it blank to the parser, and is anything left
// once the line-break tags become line feeds and the ends are trimmed.
class TextSummary {
 public:
  void Add(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) Add(bytes[i]);
  }
  void Add(char c) {
    if (!IsWs(c)) blank_ = false;
    // Readers take the text as a C string: it ends at a decoded NUL.
    if (cut_ || c == '\0') {
      cut_ = true;
      return;
    }
    if (length_ < sizeof head_) head_[length_] = c;
    if (length_ < SIZE_MAX) ++length_;
    if (!kept_) KeepStep(c);
  }
  bool blank() const { return blank_; }
  bool IsTrue() const { return length_ == 4 && std::memcmp(head_, "true", 4) == 0; }
  // The first bytes, as many as a name like "UTF-8" needs.
  std::string Head() const { return std::string(head_, length_ < sizeof head_ ? length_ : sizeof head_); }
  bool KeepsText() const { return kept_ || pendingLength_ > 0; }

 private:
  // Line-break tags are the only text the quote cleaning turns into white
  // space; each begins with the only '<' it holds, so they never overlap.
  void KeepStep(char c) {
    static const char* const kBreaks[] = {"<br/>", "<BR/>", "<br />", "<BR />"};
    if (pendingLength_ == 0 && c != '<') {
      kept_ = !(c == ' ' || c == '\t' || c == '\r' || c == '\n');
      return;
    }
    pending_[pendingLength_++] = c;
    bool prefix = false;
    for (const char* tag : kBreaks) {
      const size_t length = std::strlen(tag);
      if (pendingLength_ <= length && std::memcmp(tag, pending_, pendingLength_) == 0) {
        if (pendingLength_ == length) {
          pendingLength_ = 0;
          return;
        }
        prefix = true;
      }
    }
    if (!prefix) kept_ = true;
  }

  char head_[5] = {};
  size_t length_ = 0;
  bool blank_ = true;
  bool cut_ = false;
  bool kept_ = false;
  char pending_[6] = {};
  size_t pendingLength_ = 0;
};

// Element and attribute names, whole: they are bounded by refusing longer ones.
using Name = std::string;

enum class Role { Other, Root, Page, Items, Quote, Selected, Text, Extra };

// An open element and what its children told it.
struct Frame {
  explicit Frame(Role r) : role(r) {}
  Role role;
  bool hasChild = false;
  bool firstIsText = false;
  TextSummary firstText;
  bool seenItems = false, seenSelected = false, seenText = false, seenExtra = false;
  bool deselected = false;
  bool textHasText = false, textKeepsText = false, extraHasText = false;
  uint64_t quotes = 0;

  void Link(const TextSummary* text) {
    if (hasChild) return;
    hasChild = true;
    if (text != nullptr) {
      firstIsText = true;
      firstText = *text;
    }
  }
};

enum class Node { None, Declaration, Comment, CData, Unknown, Element };

class Scanner {
 public:
  Scanner(std::FILE* file, long length) : in_(file, length) {}

  CollectionScanResult Run() {
    ParseDocument();
    CollectionScanResult result;
    if (refused_) {
      result.outcome = CollectionScanResult::Outcome::Refused;
    } else if (error_ || in_.failed()) {
      result.outcome = CollectionScanResult::Outcome::LoadFailed;
    } else if (!rootSeen_) {
      result.outcome = CollectionScanResult::Outcome::NoRoot;
    } else {
      result.outcome = CollectionScanResult::Outcome::Loaded;
      result.quotes = quotes_;
    }
    return result;
  }

 private:
  char At(size_t k) { return in_.At(k); }
  void Skip(size_t n) { in_.Skip(n); }

  // Every `false` below stands for the parser's null pointer: that branch of
  // the document is over. `error_` is the document's error flag.
  bool SkipWs() {
    if (At(0) == 0) return false;
    for (;;) {
      if (encoding_ == TIXML_ENCODING_UTF8 && static_cast<unsigned char>(At(0)) == 0xEF) {
        const unsigned char b1 = At(1), b2 = At(2);
        if ((b1 == 0xBB && b2 == 0xBF) || (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF))) {
          Skip(3);
          continue;
        }
      }
      const char c = At(0);
      if (c == 0 || !IsWs(c)) return true;
      Skip(1);
    }
  }

  void ParseDocument() {
    if (At(0) == 0) {
      error_ = true;
      return;
    }
    if (encoding_ == TIXML_ENCODING_UNKNOWN && static_cast<unsigned char>(At(0)) == 0xEF &&
        static_cast<unsigned char>(At(1)) == 0xBB && static_cast<unsigned char>(At(2)) == 0xBF) {
      encoding_ = TIXML_ENCODING_UTF8;
    }
    SkipWs();
    bool anyNode = false;
    while (At(0) != 0) {
      const Node node = Identify();
      if (node == Node::None) break;
      anyNode = true;
      std::string declared;
      bool ok;
      if (node == Node::Declaration) {
        ok = ParseDeclaration(&declared);
        if (encoding_ == TIXML_ENCODING_UNKNOWN) encoding_ = EncodingOf(declared);
      } else {
        ok = ParseNode(node, nullptr);
      }
      if (!ok || !SkipWs()) break;
    }
    if (!anyNode) error_ = true;
  }

  static TiXmlEncoding EncodingOf(const std::string& declared) {
    const char* name = declared.c_str();  // the parser reads it up to a NUL
    if (*name == 0) return TIXML_ENCODING_UTF8;
    if (Tx::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
        Tx::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
      return TIXML_ENCODING_UTF8;
    }
    return TIXML_ENCODING_LEGACY;
  }

  Node Identify() {
    if (At(0) != '<') return Node::None;
    const char* p = in_.Ahead(9);
    if (Tx::StringEqual(p, "<?xml", true, encoding_)) return Node::Declaration;
    if (Tx::StringEqual(p, "<!--", false, encoding_)) return Node::Comment;
    if (Tx::StringEqual(p, "<![CDATA[", false, encoding_)) return Node::CData;
    if (Tx::StringEqual(p, "<!", false, encoding_)) return Node::Unknown;
    if (Classes().nameStart(p[1])) return Node::Element;
    return Node::Unknown;
  }

  // A child node of `parent` (nullptr at the top level), which it joins.
  bool ParseNode(Node node, Frame* parent) {
    switch (node) {
      case Node::Element:
        if (parent != nullptr) parent->Link(nullptr);
        return ParseElement(parent);
      case Node::CData: {
        TextSummary text;
        const bool ok = ParseCData(&text);
        if (parent != nullptr) parent->Link(&text);
        return ok;
      }
      case Node::Comment:
        if (parent != nullptr) parent->Link(nullptr);
        return ParseComment();
      case Node::Declaration:
        if (parent != nullptr) parent->Link(nullptr);
        return ParseDeclaration(nullptr);
      case Node::Unknown:
        if (parent != nullptr) parent->Link(nullptr);
        return ParseUnknown();
      case Node::None:
        break;
    }
    return false;
  }

  bool ReadName(Name* name) {
    char c = At(0);
    if (c == 0 || !Classes().nameStart(c)) return false;
    while ((c = At(0)) != 0 && Classes().name(c)) {
      if (name->size() == kCollectionMaxNameLength) return Refuse();
      *name += c;
      Skip(1);
    }
    return true;
  }

  // One character of text or of an attribute value, entities decoded.
  bool ReadChar(TextSummary* out) {
    const char c = At(0);
    if (c != '&' && (encoding_ != TIXML_ENCODING_UTF8 ||
                     Tx::utf8ByteTable[static_cast<unsigned char>(c)] == 1)) {
      if (out != nullptr) out->Add(c);  // a byte that stands for itself
      Skip(1);
      return true;
    }
    if (c == '&' && At(1) == '#' && At(2) != 0) return ReadNumericEntity(out);
    const char* p = in_.Ahead(8);  // a named entity or a UTF-8 sequence at most
    char value[4] = {0, 0, 0, 0};
    int length = 0;
    const char* next = Tx::GetChar(p, value, &length, encoding_);
    if (next == nullptr) return false;
    if (out != nullptr) out->Add(value, length);
    Skip(static_cast<size_t>(next - p));
    return true;
  }

  // "&#...;" and "&#x...;". The parser takes everything up to the next ';' and
  // reads the digits backwards from it to the last '#' (or 'x'); anything else
  // there is an error. The arithmetic is its own, wrap-arounds included.
  bool ReadNumericEntity(TextSummary* out) {
    const bool hex = At(2) == 'x';
    if (hex && At(3) == 0) return false;
    Skip(hex ? 3 : 2);
    const char marker = hex ? 'x' : '#';
    bool valid = true;
    uint32_t hexValue = 0;  // the last eight hex digits are all that count
    std::string digits;     // and the last 32 decimal ones: 10^32 wraps to 0
    for (;;) {
      const char c = At(0);
      if (c == 0) return false;
      Skip(1);
      if (c == ';') break;
      if (c == marker) {
        valid = true;
        hexValue = 0;
        digits.clear();
      } else if (hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
        const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        hexValue = (hexValue << 4) | digit;
      } else if (!hex && c >= '0' && c <= '9') {
        if (digits.size() == 32) digits.erase(0, 1);
        digits += c;
      } else {
        valid = false;
      }
    }
    if (!valid) return false;
    unsigned long ucs = hexValue;
    if (!hex) {
      // The parser's sum, in its types: per-digit products wrap at 32 bits,
      // the total at the width of unsigned long.
      unsigned mult = 1;
      for (size_t i = digits.size(); i-- > 0;) {
        ucs += mult * static_cast<unsigned>(digits[i] - '0');
        mult *= 10;
      }
    }
    if (out == nullptr) return true;
    if (encoding_ == TIXML_ENCODING_UTF8) {
      char bytes[4];
      int length = 0;
      Tx::ConvertUTF32ToUTF8(ucs, bytes, &length);
      out->Add(bytes, length);
    } else {
      out->Add(static_cast<char>(ucs));
    }
    return true;
  }

  // Text up to the closing quote `end`, white space kept.
  bool ReadQuotedValue(char end, TextSummary* out) {
    while (At(0) != 0 && At(0) != end) {
      if (!ReadChar(out)) return false;
    }
    if (At(0) == 0) return false;
    Skip(1);
    return At(0) != 0;
  }

  bool ParseAttribute(Name* name, TextSummary* value) {
    if (!SkipWs() || At(0) == 0) return false;
    if (!ReadName(name) || At(0) == 0) return false;
    if (!SkipWs() || At(0) != '=') return false;
    Skip(1);
    if (!SkipWs() || At(0) == 0) return false;
    const char quote = At(0);
    if (quote == '\'' || quote == '"') {
      Skip(1);
      return ReadQuotedValue(quote, value);
    }
    char c;
    while ((c = At(0)) != 0 && !IsWs(c) && c != '/' && c != '>') {
      if (c == '\'' || c == '"') return false;
      if (value != nullptr) value->Add(c);
      Skip(1);
    }
    return true;
  }

  Role ChildRole(Frame* parent, const Name& name) {
    if (parent == nullptr) {
      if (!rootSeen_ && name == "ArrayOfQuotePage") {
        rootSeen_ = true;
        return Role::Root;
      }
      return Role::Other;
    }
    auto first = [&](const char* wanted, bool& seen) {
      if (seen || name != wanted) return false;
      seen = true;
      return true;
    };
    switch (parent->role) {
      case Role::Root:
        return name == "QuotePage" ? Role::Page : Role::Other;
      case Role::Page:
        if (first("Items", parent->seenItems)) return Role::Items;
        if (first("Selected", parent->seenSelected)) return Role::Selected;
        return Role::Other;
      case Role::Items:
        return name == "SelectableQuote" ? Role::Quote : Role::Other;
      case Role::Quote:
        if (first("Selected", parent->seenSelected)) return Role::Selected;
        if (first("Text", parent->seenText)) return Role::Text;
        if (first("AdditionalInformation", parent->seenExtra)) return Role::Extra;
        return Role::Other;
      default:
        return Role::Other;
    }
  }

  // What a complete element tells its parent and the book.
  void Finish(const Frame& frame, Frame* parent) {
    switch (frame.role) {
      case Role::Selected:
        parent->deselected = frame.firstIsText && !frame.firstText.IsTrue();
        break;
      case Role::Text:
        parent->textHasText = frame.firstIsText;
        parent->textKeepsText = frame.firstIsText && frame.firstText.KeepsText();
        break;
      case Role::Extra:
        parent->extraHasText = frame.firstIsText;
        break;
      case Role::Quote:
        // With additional information the quote always keeps its " - ".
        if (!frame.deselected && frame.textHasText && (frame.extraHasText || frame.textKeepsText)) {
          ++parent->quotes;
        }
        break;
      case Role::Items:
        parent->quotes = frame.quotes;
        break;
      case Role::Page:
        if (frame.seenItems && !frame.deselected) quotes_ += frame.quotes;
        break;
      default:
        break;
    }
  }

  bool Fail() {
    error_ = true;
    return false;
  }

  // Past the bounds the document is not parsed at all.
  bool Refuse() {
    refused_ = true;
    return false;
  }

  bool ParseElement(Frame* parent) {
    // depth_ counts the elements this one lies in.
    if (depth_ >= kCollectionMaxDepth) return Refuse();
    if (!SkipWs() || At(0) != '<') return Fail();
    Skip(1);
    Name name;
    if (!SkipWs() || !ReadName(&name) || At(0) == 0) return Fail();
    Frame frame(ChildRole(parent, name));

    attributes_.clear();
    for (;;) {
      if (!SkipWs() || At(0) == 0) return Fail();
      if (At(0) == '/') {
        Skip(1);
        if (At(0) != '>') return Fail();
        Skip(1);
        if (parent != nullptr) Finish(frame, parent);
        return true;
      }
      if (At(0) == '>') break;
      Name attribute;
      if (!ParseAttribute(&attribute, nullptr) || At(0) == 0) return Fail();
      if (attributes_.size() == static_cast<size_t>(kCollectionMaxAttributes)) return Refuse();
      if (!attributes_.insert(std::move(attribute)).second) return Fail();
    }
    Skip(1);
    attributes_.clear();

    ++depth_;
    const bool ok = ReadValue(&frame);
    --depth_;
    if (!ok || At(0) == 0 || !ReadEndTag(name)) return Fail();
    if (!SkipWs() || At(0) != '>') return Fail();
    Skip(1);
    if (parent != nullptr) Finish(frame, parent);
    return true;
  }

  // "</" and the element's name; the parser compares it as a prefix.
  bool ReadEndTag(const Name& name) {
    if (At(0) != '<' || At(1) != '/') return false;
    Skip(2);
    for (const char expected : name) {
      if (At(0) != expected) return false;
      Skip(1);
    }
    return true;
  }

  // The element's content up to its end tag.
  bool ReadValue(Frame* frame) {
    if (!SkipWs()) return Fail();
    while (At(0) != 0) {
      bool ok;
      if (At(0) != '<') {
        TextSummary text;
        ok = ParseText(&text);
        if (!text.blank()) frame->Link(&text);
      } else if (At(1) == '/') {
        return true;
      } else {
        ok = ParseNode(Identify(), frame);
      }
      if (!ok || !SkipWs()) return Fail();
    }
    return true;
  }

  // Text up to the next '<', white space condensed, entities decoded.
  bool ParseText(TextSummary* out) {
    if (!SkipWs()) return false;
    bool space = false;
    char c;
    while ((c = At(0)) != 0 && c != '<') {
      if (IsWs(c)) {
        space = true;
        Skip(1);
        continue;
      }
      if (space) {
        out->Add(' ');
        space = false;
      }
      if (c != '&' && static_cast<unsigned char>(c) < 0x80) {
        out->Add(c);  // the common case, without the general decoding
        Skip(1);
      } else if (!ReadChar(out)) {
        return false;
      }
    }
    return c != 0 && At(1) != 0;  // the '<' stays for the next node
  }

  bool ParseCData(TextSummary* out) {
    Skip(9);
    char c;
    while ((c = At(0)) != 0 && !(c == ']' && At(1) == ']' && At(2) == '>')) {
      out->Add(c);
      Skip(1);
    }
    if (c == 0) return false;
    Skip(3);
    return At(0) != 0;
  }

  bool ParseComment() {
    Skip(4);
    char c;
    while ((c = At(0)) != 0 && !(c == '-' && At(1) == '-' && At(2) == '>')) Skip(1);
    if (c != 0) Skip(3);
    return true;
  }

  bool ParseUnknown() {
    Skip(1);
    char c;
    while ((c = At(0)) != 0 && c != '>') Skip(1);
    if (c == '>') Skip(1);
    return true;
  }

  // "<?xml ... >". Attribute errors end it quietly: the parser gives the
  // declaration's attributes no document to report to. `declared` receives the
  // start of the last encoding value.
  bool ParseDeclaration(std::string* declared) {
    Skip(5);
    while (At(0) != 0) {
      if (At(0) == '>') {
        Skip(1);
        return true;
      }
      if (!SkipWs() || At(0) == 0) break;
      const char* p = in_.Ahead(10);
      if (Tx::StringEqual(p, "encoding", true, encoding_)) {
        Name name;
        TextSummary value;
        const bool ok = ParseAttribute(&name, &value);
        if (declared != nullptr) *declared = value.Head();
        if (!ok) return false;
      } else if (Tx::StringEqual(p, "version", true, encoding_) ||
                 Tx::StringEqual(p, "standalone", true, encoding_)) {
        Name name;
        if (!ParseAttribute(&name, nullptr)) return false;
      } else {
        char c;
        while ((c = At(0)) != 0 && c != '>' && !IsWs(c)) Skip(1);
      }
    }
    return false;
  }

  Input in_;
  int depth_ = 0;
  TiXmlEncoding encoding_ = TIXML_ENCODING_UNKNOWN;
  bool error_ = false;
  bool refused_ = false;
  bool rootSeen_ = false;
  uint64_t quotes_ = 0;
  std::unordered_set<Name> attributes_;  // of the start tag being read
};

}  // namespace

CollectionScanResult ScanCollection(std::FILE* file) {
  // The parser takes the file's size first: an empty file, or one whose size
  // does not fit its long (2 GB and more on Windows), does not load.
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (length <= 0) return CollectionScanResult{};
  return Scanner(file, length).Run();
}
