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

// Reads a whole file's text into sections (merging repeated sections, later keys win);
// lines end at CR LF, LF or a lone CR; a leading UTF-8 byte-order mark is skipped;
// blanks and tabs around a line, and around its "=", are no part of a name or value.
// Linear in the file's size, however many sections and keys it holds.
TrsSections TrsParseIni(const std::string& fileText);
// The whole file: sections and keys sorted, CR LF line ends, sections without keys left out.
std::string TrsFormatIni(const TrsSections& sections);

// Exactly ten comma-separated decimal integers; false otherwise (nothing is applied then).
bool TrsParsePlacement(const std::string& text, int fields[10]);

// Blanks and control characters trimmed from both ends, as the reader trims lines.
std::string TrsTrimLine(const std::string& text);
