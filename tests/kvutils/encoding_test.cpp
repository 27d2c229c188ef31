#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvutils/Kvutils_encoding.h"
#include "tests/support/TextEncodings.h"

// The decision, for a text given whole: what each encoding reads as, and the text
// as UTF-16 for the readers that need the characters a code page lacks.
TEST(TextDecoding, EachEncodingGivesTheSameText) {
  const std::wstring sample = std::wstring(encodings::kSample) + L" \xD83D\xDE00 \x0416";
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    SCOPED_TRACE(encoding.name);
    const std::string bytes = encoding.encode(sample);
    EXPECT_EQ(KV_DecodeText(bytes), encodings::Ansi(sample));
    std::wstring units;
    const bool unicode = std::string(encoding.name) != "ANSI";
    EXPECT_EQ(KV_DecodeTextUnits(bytes, units), unicode);
    if (unicode) {
      EXPECT_EQ(units, sample);
    }
  }
  // Unmarked UTF-16 is told by its reader: the decoder takes it when told.
  std::wstring units;
  const KV_TextEncoding little = KV_TextEncoding::Utf16Le;
  EXPECT_TRUE(KV_DecodeTextUnits(encodings::Utf16(L"k=1", true), units, &little));
  EXPECT_EQ(units, L"k=1");
}

// A text given in pieces of any size reads as the text given whole: characters
// cut between pieces (marks, UTF-8 sequences, UTF-16 units and surrogate pairs)
// wait for the rest, and an unmarked text that proves not to be UTF-8 after it
// gave multi-byte characters asks to be given again, as ANSI.
TEST(TextDecoding, PiecesOfAnySizeReadAsTheWhole) {
  const std::wstring sample = std::wstring(L"ab\r\n") + encodings::kSample + L"\xD83D\xDE00z";
  std::vector<std::string> texts;
  for (const encodings::Encoding& encoding : encodings::kEncodings) texts.push_back(encoding.encode(sample));
  texts.push_back(encodings::Utf8(sample) + "\xE9 ANSI after all");
  texts.push_back("ASCII, then \xE9 and \xC3\xA9");
  texts.push_back("\xEF\xBB\xBF" "broken \xF0\x9F\x98 end");
  for (const std::string& bytes : texts) {
    SCOPED_TRACE(bytes);
    const std::string whole = KV_DecodeText(bytes);
    for (size_t piece = 1; piece <= 7; ++piece) {
      KV_TextDecoder decoder;
      decoder.Reset();
      std::string text;
      size_t at = 0;
      for (;;) {
        const size_t size = std::min(piece, bytes.size() - at);
        const bool last = at + size == bytes.size();
        text += decoder.Decode(bytes.data() + at, size, last);
        at += size;
        if (decoder.TakeRestart()) {
          text.clear();
          at = 0;
        } else if (last) {
          break;
        }
      }
      EXPECT_EQ(text, whole) << piece;
    }
  }
}
