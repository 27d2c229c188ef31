// The "Orvane.ini" text codec: single values, a whole file of sections and
// keys, and the window-placement string. No Win32 here, so the native
// sanitizer build (fuzz/) builds it too; Storage.h adds the rest.
#pragma once

#include <string>
#include <vector>

// One stored value, by the kind it was written or read as.
struct TrsValue {
  enum Kind {
    String,   // written quoted, or as text:"..." when it holds a character below 32
    Integer,  // written bare in decimal (32-bit "%d"; a 64-bit value read from the file stays 64-bit)
    Literal,  // read from the file in a form the program does not produce (float, Boolean,
              // curr:, date:, hex:, ...): written back exactly as read
  };
  Kind kind = String;
  std::string text;     // String: the text; Literal: the value text as read
  long long number = 0; // Integer
  // A String read from a file in a Unicode encoding whose characters the code page
  // does not all hold: the text as UTF-16 (for a value that names a file); else empty.
  // Never written: a value is written as its text.
  std::wstring wide;

  static TrsValue FromString(std::string s);
  static TrsValue FromInt(long long n);
  static TrsValue FromLiteral(std::string s);

  // Conversions a property setter uses; false when the value cannot be converted.
  bool ToInteger(long long& out) const;  // an integer, or a text that is a decimal number
  bool ToBool(bool& out) const;          // "True"/"False" in any case, or the integer 0/1
  std::string ToText() const;            // the text; an integer in decimal
  bool operator==(const TrsValue& o) const;
};

struct TrsKey {
  std::string name;
  TrsValue value;
};

struct TrsSection {
  std::string name;
  std::vector<TrsKey> keys;  // in the order they were added; sorted only when written

  // Lookups compare names with ASCII letters folded.
  const TrsValue* Find(const std::string& key) const;
  void Set(const std::string& key, const TrsValue& value);
  bool Remove(const std::string& key);
};

using TrsSections = std::vector<TrsSection>;

// Name order of the file: ASCII letters folded to upper case, then byte order.
bool TrsNameLess(const std::string& a, const std::string& b);
bool TrsNameEqual(const std::string& a, const std::string& b);

// One value text (after "key=") read by the file's rules.
TrsValue TrsParseValue(const std::string& text);
// One value as written after "key=".
std::string TrsFormatValue(const TrsValue& value);

// Lines of a file's text (numbered from 0) that held characters the code page
// lacks, as UTF-16, in line order.
using TrsWideLines = std::vector<std::pair<size_t, std::wstring>>;

// The settings file's bytes as its text, in place: ANSI text as it is; a Unicode
// file (a byte-order mark, unmarked UTF-8, or UTF-16 without its mark, told by its
// NULs: an ANSI settings file holds none) decoded as every hand-made text is, a
// character the code page lacks as its nearest one or '?', and that line kept in
// `wideLines` when given. False when the file holds NULs that make no text.
bool TrsDecodeFileText(std::string& text, TrsWideLines* wideLines);

// Reads a whole file's text into sections (merging repeated sections, later keys win);
// lines end at CR LF, LF or a lone CR; blanks and tabs around a line, and around its
// "=", are no part of a name or value. A section header is "[name]", blanks inside
// the brackets no part of the name, and may be followed by a comment (";" or "#"),
// as Windows' own profile reader takes them. A String value read from one of
// `wideLines` gets its UTF-16 form. Linear in the file's size, however many
// sections and keys it holds.
TrsSections TrsParseIni(const std::string& fileText, const TrsWideLines* wideLines = nullptr);
// The whole file: sections and keys sorted, CR LF line ends, sections without keys left out.
std::string TrsFormatIni(const TrsSections& sections);

// Exactly ten comma-separated decimal integers; false otherwise (nothing is applied then).
bool TrsParsePlacement(const std::string& text, int fields[10]);

// Blanks and control characters trimmed from both ends, as the reader trims lines.
std::string TrsTrimLine(const std::string& text);
