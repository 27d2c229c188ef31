/*
 * Tests the skin reader and how a loaded skin is applied to windows. ParseSkinText fills a TSkin
 * from INI-style text and sets a Has* flag for each colour it accepts. TSkinData loads a file in
 * any of the test encodings through SetSkinFile and keeps the last good file when a load fails.
 * SetActive only works once a file is loaded, and turns colours and fonts on for shown windows and
 * off again. The window tests build a form with several child controls, then ask the form for
 * WM_CTLCOLOR* brushes through a memory DC to see which colours the skin answers with.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/SkinData.h"
#include "tests/support/TextEncodings.h"
#include "tests/platform_components/test_util.h"

TEST(SkinFormat, ReadsColoursFontAndIgnoresWhatItDoesNotKnow) {
  // Section and key names match in any case, as "[colors]" and "windowtext" show. "#GG0000" has
  // digits that are not hex and "300,0,0" has a part above 255, so those colours stay unset.
  // "Shadow" is no known key. The Window under the unknown [Other] section must not replace the
  // one read from [Colors].
  const std::string text =
      "; comment\r\n"
      "[Skin]\r\nName = Test Skin\r\n"
      "[colors]\r\n"
      "Window=#102030\r\n"
      "windowtext = 1, 2, 3   ; trailing comment\r\n"
      "Edit=#GG0000\r\n"          // not a colour: stays unset
      "Button=300,0,0\r\n"        // out of range: unset
      "ButtonText=#0a0B0c\r\n"
      "Shadow=#000000\r\n"        // unknown key
      "[Font]\r\nName=Tahoma\r\nSize=11\r\nBold=1\r\n"
      "[Other]\r\nWindow=#FFFFFF\r\n";  // unknown section
  TSkin skin;
  // Rejected lines do not make the parse fail; it still returns true.
  ASSERT_TRUE(ParseSkinText(text, skin));
  EXPECT_EQ(skin.Name, "Test Skin");
  EXPECT_TRUE(skin.HasWindow);
  EXPECT_EQ(skin.Window, RGB(0x10, 0x20, 0x30));
  EXPECT_TRUE(skin.HasWindowText);
  EXPECT_EQ(skin.WindowText, RGB(1, 2, 3));
  EXPECT_FALSE(skin.HasEdit);
  EXPECT_FALSE(skin.HasButton);
  // Hex digits may be of either case: 0a, 0B and 0c give 10, 11 and 12.
  EXPECT_EQ(skin.ButtonText, RGB(10, 11, 12));
  EXPECT_EQ(skin.FontName, "Tahoma");
  EXPECT_EQ(skin.FontSize, 11);
  EXPECT_TRUE(skin.FontBold);

  // A comment after a header; anything else after it makes no header, unless the
  // line ends with the bracket.
  TSkin headers;
  // "[Colors] # c" is a header followed by a comment, so Window is read. "[Colors] x" is no
  // header, so Edit still falls in [Colors]. "[a]b]" ends with ']', so it opens an unknown
  // section, and Name=Tahoma lands there instead of in [Font], leaving FontName empty.
  ASSERT_TRUE(ParseSkinText("[Colors] # c\nWindow=#010203\n[Colors] x\nEdit=#010203\n"
                            "[Font]\n[a]b]\nName=Tahoma\n",
                            headers));
  EXPECT_TRUE(headers.HasWindow);
  EXPECT_TRUE(headers.HasEdit);
  EXPECT_EQ(headers.FontName, "");

  TSkin untouched;
  untouched.Name = "kept";
  // The parse fails on this text and leaves the target untouched, so a failed read cannot wipe a
  // skin the caller already holds.
  EXPECT_FALSE(ParseSkinText("just some text\n[Colors]\nWindow=blue\n", untouched));
  EXPECT_EQ(untouched.Name, "kept");
}

// A skin saved by an editor: in any encoding, with CR LF, LF, lone CR or mixed line
// ends, and with values in double quotes (taken without them, as Windows' reader
// takes them; a ';' inside the quotes is text, one after them a comment).
TEST(SkinFormat, EveryEncodingLineEndAndQuotedValueReadsTheSame) {
  // The Name value is a wide sample that must come back as its ANSI form. The ';' inside the
  // quotes of "Segoe;UI" is kept as text, while the one after the closing quote starts a comment.
  const std::wstring lines[] = {L"[Skin]", std::wstring(L"Name=\"") + encodings::kSample + L"\"",
                                L"[Colors]  ; #RRGGBB", L"Window=\"#FF0000\"  ; red",
                                L"Edit = \"1,2,3\"", L"[Font]", L"Name=\"Segoe;UI\" ; a face"};
  const std::wstring ends[][2] = {{L"\r\n", L"\r\n"}, {L"\n", L"\n"}, {L"\r", L"\r"}, {L"\r", L"\n"}};
  TempFolder folder;
  const std::string path = folder.File("enc.skn");
  for (const encodings::Encoding& encoding : encodings::kEncodings) {
    for (const auto& end : ends) {
      std::wstring text;
      // Line i ends with end[i % 2]. In the mixed case {"\r", "\n"}, even lines get CR and odd
      // lines get LF.
      for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) text += lines[i] + end[i % 2];
      // The trace shows the encoding's name and the code of each ending's first character, e.g.
      // "1310" for CR then LF.
      SCOPED_TRACE(std::string(encoding.name) + " " + std::to_string(end[0][0]) + std::to_string(end[1][0]));
      // Binary mode writes the encoder's bytes unchanged. Truncation keeps a longer earlier round
      // from leaving a tail behind.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << encoding.encode(text);
      TSkinData skin;
      ASSERT_TRUE(skin.SetSkinFile(path));
      EXPECT_EQ(skin.Skin().Name, encodings::Ansi(encodings::kSample));
      EXPECT_TRUE(skin.Skin().HasWindow);
      EXPECT_EQ(skin.Skin().Window, RGB(255, 0, 0));
      EXPECT_EQ(skin.Skin().Edit, RGB(1, 2, 3));
      EXPECT_EQ(skin.Skin().FontName, "Segoe;UI");
    }
  }
}

TEST(SkinFormat, TheShippedDefaultSkinLoads) {
  TSkinData data;
  // ORVANE_SKINS_DIR is a string literal, so it joins the file name at compile time.
  ASSERT_TRUE(data.SetSkinFile(ORVANE_SKINS_DIR "/Longhorn.skn"));
  EXPECT_EQ(data.Skin().Name, "Longhorn");
  EXPECT_TRUE(data.Skin().HasWindow && data.Skin().HasEdit && data.Skin().HasButton);
  EXPECT_FALSE(data.Skin().FontName.empty());
  // A failed load returns false and does not replace the skin loaded before it.
  EXPECT_FALSE(data.SetSkinFile(ORVANE_SKINS_DIR "/NoSuchSkin.skn"));
  EXPECT_EQ(data.SkinFile(), ORVANE_SKINS_DIR "/Longhorn.skn") << "the loaded skin stays";
}

namespace {

class SkinWindowTest : public ::testing::Test {
protected:
  // The process id in the name keeps parallel test processes from sharing one skin file.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    skinPath = std::string(temp) + "orvane_skin_" + std::to_string(GetCurrentProcessId()) + ".skn";
    std::ofstream(skinPath) << "[Colors]\nWindow=#112233\nWindowText=#445566\nEdit=#778899\n"
                               "EditText=#AABBCC\n[Font]\nName=Tahoma\nSize=10\n";
    // Loading msftedit.dll registers the RICHEDIT50W class; without it, creating the rich edit
    // below fails.
    LoadLibraryA("msftedit.dll");
    form = MakeTestWindow("skinned form");
    label = CreateWindowExA(0, "STATIC", "label", WS_CHILD | WS_VISIBLE, 5, 5, 80, 20, form,
                            nullptr, nullptr, nullptr);
    label2 = CreateWindowExA(0, "STATIC", "label 2", WS_CHILD | WS_VISIBLE, 5, 30, 80, 20, form,
                             nullptr, nullptr, nullptr);
    link = CreateWindowExA(0, "STATIC", "link", WS_CHILD | WS_VISIBLE, 5, 55, 80, 20, form,
                           nullptr, nullptr, nullptr);
    edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 80, 80, 20, form, nullptr,
                           nullptr, nullptr);
    rich = CreateWindowExA(0, "RICHEDIT50W", "", WS_CHILD | WS_VISIBLE, 100, 5, 80, 60, form,
                           nullptr, nullptr, nullptr);
    // The label, label2 and the edit share the stock GUI font. The link gets its own underlined
    // Arial, so the test can tell the skin font from a font the control set itself.
    formFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    linkFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    for (HWND w : {label, label2, edit}) SendMessageA(w, WM_SETFONT, (WPARAM)formFont, 0);
    SendMessageA(link, WM_SETFONT, (WPARAM)linkFont, 0);
    // This memory DC stands in for a control's DC in the WM_CTLCOLOR* messages, so the form's
    // handler sets its text colour where the test can read it.
    dc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    // Destroying the form also destroys its children. linkFont is deleted only after that, while
    // formFont is a stock object and is never deleted.
    DeleteDC(dc);
    DestroyWindow(form);
    DeleteObject(linkFont);
    DeleteFileA(skinPath.c_str());
  }
  // Asks the form for a control's colours; returns the brush's colour.
  COLORREF BrushColorFor(UINT msg, HWND control) {
    // The text colour is reset before each query, so GetTextColor afterwards shows only what the
    // form's answer set.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(form, msg, (WPARAM)dc, (LPARAM)control));
    LOGBRUSH lb = {};
    // The brush's colour is read back from its LOGBRUSH.
    GetObjectA(brush, sizeof(lb), &lb);
    return lb.lbColor;
  }
  HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)); }

  std::string skinPath;
  HWND form = nullptr, label = nullptr, label2 = nullptr, link = nullptr, edit = nullptr,
       rich = nullptr;
  HFONT formFont = nullptr, linkFont = nullptr;
  HDC dc = nullptr;
};

}  // namespace

TEST_F(SkinWindowTest, ActiveSkinColoursAndFontsAWindowAndOffRestoresIt) {
  TSkinData skin;
  ASSERT_TRUE(skin.SetSkinFile(skinPath));
  // The form is shown before activation because a hidden window takes no skin until it is shown,
  // as the next test checks.
  ShowWindow(form, SW_SHOWNA);
  skin.SetActive(true);
  ASSERT_TRUE(skin.Active());

  EXPECT_EQ(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(GetTextColor(dc), RGB(0x44, 0x55, 0x66));
  // Static controls get the Window/WindowText pair, while an edit asks through WM_CTLCOLOREDIT and
  // gets Edit/EditText.
  EXPECT_EQ(BrushColorFor(WM_CTLCOLOREDIT, edit), RGB(0x77, 0x88, 0x99));
  EXPECT_EQ(GetTextColor(dc), RGB(0xAA, 0xBB, 0xCC));

  HFONT skinFont = FontOf(label);
  EXPECT_NE(skinFont, formFont);
  EXPECT_EQ(FontOf(label2), skinFont);
  EXPECT_EQ(FontOf(edit), skinFont);
  EXPECT_EQ(FontOf(link), linkFont) << "a control with a font of its own keeps it";
  LOGFONTA lf = {};
  GetObjectA(skinFont, sizeof(lf), &lf);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");

  // Turning the skin off gives the controls their earlier font back and stops the form answering
  // with the skin's colours.
  skin.SetActive(false);
  EXPECT_EQ(FontOf(label), formFont);
  EXPECT_EQ(FontOf(edit), formFont);
  EXPECT_NE(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0x11, 0x22, 0x33));
}

// SetActive(true) without a loaded file leaves the skin inactive. After a load, activation waits
// for the form to be shown.
TEST_F(SkinWindowTest, WindowShownLaterTakesTheSkinAndAnInactiveSkinChangesNothing) {
  TSkinData skin;
  skin.SetActive(true);
  EXPECT_FALSE(skin.Active()) << "no skin file loaded yet";
  ASSERT_TRUE(skin.SetSkinFile(skinPath));
  EXPECT_NE(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0x11, 0x22, 0x33));

  skin.SetActive(true);
  EXPECT_NE(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0x11, 0x22, 0x33)) << "still hidden";
  ShowWindow(form, SW_SHOWNA);
  EXPECT_EQ(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0x11, 0x22, 0x33));
  EXPECT_NE(FontOf(label), formFont);
}

TEST_F(SkinWindowTest, ReloadingWhileActiveSwitchesToTheNewSkin) {
  TSkinData skin;
  ASSERT_TRUE(skin.SetSkinFile(skinPath));
  ShowWindow(form, SW_SHOWNA);
  skin.SetActive(true);
  // The second file's name extends the first, so it stays in the temp folder and is deleted at the
  // end.
  std::string second = skinPath + "2.skn";
  // "0,0,255" is the R,G,B form. This file has no [Font] section, so the label goes back to its
  // form font.
  std::ofstream(second) << "[Colors]\nWindow=0,0,255\n";
  ASSERT_TRUE(skin.SetSkinFile(second));
  EXPECT_TRUE(skin.Active());
  EXPECT_EQ(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0, 0, 255));
  EXPECT_EQ(FontOf(label), formFont) << "the new skin has no font";
  skin.SetActive(false);
  DeleteFileA(second.c_str());
}

namespace {

// The skin example of the README, as a user copies it from there.
std::string ReadmeSkinExample() {
  // Reads the README in binary so its line ends stay as stored, since the fence search looks for
  // "```\n".
  std::ifstream in(ORVANE_README, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  // Takes the first fence after the "### Skins" heading and the next "```" after it; the +4 skips
  // the fence and its newline. If the heading, the opening fence or the closing fence is missing,
  // each later search gets npos and the result is an empty string.
  const size_t heading = text.find("### Skins");
  const size_t open = text.find("```\n", heading == std::string::npos ? text.size() : heading);
  const size_t close = open == std::string::npos ? open : text.find("```", open + 4);
  return close == std::string::npos ? std::string() : text.substr(open + 4, close - open - 4);
}

}  // namespace

// The README's example, saved as it stands (its header lines carry comments) and
// saved by an editor with a UTF-8 byte-order mark, colours the windows.
TEST_F(SkinWindowTest, TheReadmeExampleColoursTheWindows) {
  const std::string example = ReadmeSkinExample();
  // This check fails if the README loses the header line with a comment, so the test keeps
  // covering that form.
  ASSERT_NE(example.find("[Colors]          ; #RRGGBB or R,G,B"), std::string::npos) << example;
  // The second round prefixes the UTF-8 byte-order mark to the same text.
  for (const std::string& bytes : {example, "\xEF\xBB\xBF" + example}) {
    // The first 8 bytes tell the two rounds apart in a failure message.
    SCOPED_TRACE(bytes.substr(0, 8));
    std::ofstream(skinPath, std::ios::binary | std::ios::trunc) << bytes;
    TSkinData skin;
    ASSERT_TRUE(skin.SetSkinFile(skinPath));
    EXPECT_EQ(skin.Skin().Name, "Longhorn");
    EXPECT_TRUE(skin.Skin().HasWindow && skin.Skin().HasWindowText && skin.Skin().HasEdit &&
                skin.Skin().HasEditText && skin.Skin().HasButton && skin.Skin().HasButtonText);
    EXPECT_EQ(skin.Skin().FontName, "Arial");
    ShowWindow(form, SW_SHOWNA);
    skin.SetActive(true);
    EXPECT_EQ(BrushColorFor(WM_CTLCOLORSTATIC, label), RGB(0xE1, 0xEA, 0xF6));
    EXPECT_EQ(GetTextColor(dc), RGB(0x1B, 0x2E, 0x4A));
    EXPECT_EQ(BrushColorFor(WM_CTLCOLOREDIT, edit), RGB(0xFB, 0xFD, 0xFF));
    LOGFONTA lf = {};
    GetObjectA(FontOf(label), sizeof(lf), &lf);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    skin.SetActive(false);
  }
}
