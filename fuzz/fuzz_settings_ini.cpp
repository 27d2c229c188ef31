// The settings file codec: reading a whole "Orvane.ini" text, writing it back,
// and single values. What the codec wrote reads back to the same values, and
// writing that again gives the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/StorageCodec.h"

using fuzz::Printable;

namespace {

std::string Describe(const TrsValue& v) {
  const char* kinds[] = {"String", "Integer", "Literal"};
  return std::string(kinds[v.kind]) + " " +
         (v.kind == TrsValue::Integer ? std::to_string(v.number) : Printable(v.text));
}

// Same sections (those with keys) and keys, names compared as the codec does.
void CheckSameContent(const TrsSections& a, const TrsSections& b, const std::string& context) {
  std::vector<const TrsSection*> left;
  for (const TrsSection& s : a)
    if (!s.keys.empty()) left.push_back(&s);
  std::vector<const TrsSection*> right;
  for (const TrsSection& s : b)
    if (!s.keys.empty()) right.push_back(&s);
  FUZZ_CHECK(left.size() == right.size(), context + ": " + std::to_string(left.size()) +
                                              " sections, then " + std::to_string(right.size()));
  for (const TrsSection* s : left) {
    const TrsSection* match = nullptr;
    for (const TrsSection* t : right)
      if (TrsNameEqual(s->name, t->name)) match = t;
    FUZZ_CHECK(match != nullptr && match->name == s->name,
               context + ": section " + Printable(s->name) + " lost");
    FUZZ_CHECK(match->keys.size() == s->keys.size(),
               context + ": keys of " + Printable(s->name));
    for (const TrsKey& k : s->keys) {
      const TrsValue* v = match->Find(k.name);
      FUZZ_CHECK(v != nullptr, context + ": key " + Printable(k.name) + " lost");
      FUZZ_CHECK(*v == k.value, context + ": key " + Printable(k.name) + " was " +
                                    Describe(k.value) + ", reads back as " + Describe(*v));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool asText = input.ConsumeBool();
  const long long number = input.ConsumeIntegral<long long>();
  const std::string valueText = input.ConsumeRandomLengthString(128);

  // One value of each kind the program stores, through the value codec and
  // through a whole file.
  for (const TrsValue& value : {TrsValue::FromString(valueText), TrsValue::FromInt(number)}) {
    const std::string written = TrsFormatValue(value);
    FUZZ_CHECK(TrsParseValue(written) == value,
               Describe(value) + " written as " + Printable(written) + " reads back as " +
                   Describe(TrsParseValue(written)));
    TrsSections sections(1);
    sections[0].name = "OptionsForm.rsPropSaver1";
    sections[0].Set("EditSkinFileName.Text", value);
    CheckSameContent(sections, TrsParseIni(TrsFormatIni(sections)), "one value in a file");
  }

  // A whole file as found on disk, in whatever encoding (decoded as the storage
  // decodes it): whatever was read is written (as ANSI text) and read back
  // unchanged, and writing is then stable. Only ANSI text that happens to be valid
  // UTF-8 holding a multi-byte character reads back otherwise: as UTF-8.
  const std::string bytes = asText ? valueText + input.ConsumeRemainingBytesAsString()
                                   : input.ConsumeRemainingBytesAsString();
  std::string text = bytes;
  TrsWideLines wide;
  if (!TrsDecodeFileText(text, &wide)) return 0;  // NULs that make no text: never read
  for (size_t i = 1; i < wide.size(); ++i) FUZZ_CHECK(wide[i - 1].first < wide[i].first, "wide lines out of order");
  const TrsSections read = TrsParseIni(text, &wide);
  const std::string written = TrsFormatIni(read);
  std::string writtenText = written;
  TrsWideLines none;
  if (!TrsDecodeFileText(writtenText, &none) || writtenText != written) return 0;
  FUZZ_CHECK(none.empty(), "ANSI text gave wide lines");
  const TrsSections again = TrsParseIni(writtenText, &none);
  CheckSameContent(read, again, "file written and read back");
  const std::string rewritten = TrsFormatIni(again);
  FUZZ_CHECK(rewritten == written, "writing again gives " + Printable(rewritten) + " instead of " +
                                       Printable(written));

  // The window placement: ten numbers; what parses writes and parses the same.
  int fields[10];
  if (TrsParsePlacement(bytes, fields)) {
    std::string placement;
    for (int i = 0; i < 10; ++i) placement += (i ? "," : "") + std::to_string(fields[i]);
    int again10[10];
    FUZZ_CHECK(TrsParsePlacement(placement, again10), Printable(placement));
    for (int i = 0; i < 10; ++i) FUZZ_CHECK(again10[i] == fields[i], Printable(placement));
  }
  return 0;
}
