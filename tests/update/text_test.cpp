// Tag files, update-info files and CR LF (the tests that need files and folders;
// versions_test.cpp has the pure text functions).
// TestSupport.h first: winsock2.h must come before windows.h.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "update/Kvutils_vmu.h"
#include "update/Zezariv_ezudevaduda.h"

using updtest::TempDir;

namespace {

TEST(TagReader, FirstHitInFileWinsAndLinesAreRawPieces) {
  TempDir dir;
  const std::string path = dir.Write("v.txt",
                                     "comment\r\n<Version>1.0</Version>\r\n"
                                     "<Version>1.1</Version>\r\n<Program_Version>2.0");
  std::string value;
  EXPECT_TRUE(KV_ReadTagFromFile(path, &value, "Version"));
  EXPECT_EQ("1.0", value);
  EXPECT_FALSE(KV_GetRemoteProgramVersion(path, &value));  // no closing tag
  EXPECT_EQ("", value);

  // A last line without line feed still counts; CR before LF stays in the line.
  const std::string last = dir.Write("last.txt", "x\n<Program_Version>1.3</Program_Version>");
  EXPECT_TRUE(KV_GetRemoteProgramVersion(last, &value));
  EXPECT_EQ("1.3", value);

  // A tag pair that straddles the 1023-byte piece boundary is not seen.
  std::string longLine = std::string(1000, 'a') + "<WhatsNewFile>" + std::string(500, 'b') +
                         "</WhatsNewFile>\n";
  const std::string split = dir.Write("long.txt", longLine);
  EXPECT_FALSE(KV_GetRemoteWhatsNewFile(split, &value));
  // A value that begins on one line and ends on the next is no value.
  const std::string twoLines = dir.Write("two.txt", "<Override_WebPage>http://a\n</Override_WebPage>\n");
  EXPECT_FALSE(KV_GetRemoteOverrideWebPage(twoLines, &value));

  EXPECT_FALSE(KV_GetRemoteOverrideVersionFile("", &value));
  EXPECT_FALSE(KV_GetRemoteOverrideVersionFile(dir.File("missing.txt"), &value));
  EXPECT_EQ("", value);
}

TEST(UpdateInfo, LastHitWinsAndOnlyWebPageDecidesTheResult) {
  TempDir dir;
  dir.Write("Orvane.vmupdate",
            "<WebPage>http://example.test/</WebPage><Version>1.0</Version>\r\n"
            "<VersionFileRemote>http://example.test/v.txt</VersionFileRemote>\r\n"
            "<Version>1.1</Version>\r\n");
  std::string web = "x", version = "x", remote = "x";
  EXPECT_TRUE(KV_ReadUpdateInfo(dir.Path(), &web, &version, &remote));
  EXPECT_EQ("http://example.test/", web);
  EXPECT_EQ("1.1", version);
  EXPECT_EQ("http://example.test/v.txt", remote);

  const std::string noWeb = dir.Write("other.txt", "<Version>2</Version>\n<VersionFileRemote>u</VersionFileRemote>");
  EXPECT_FALSE(KV_ParseUpdateInfoFile(noWeb, &web, &version, &remote));
  EXPECT_EQ("", web);
  EXPECT_EQ("2", version);
  EXPECT_EQ("u", remote);

  const std::string emptyWeb = dir.Write("empty.txt", "<WebPage></WebPage>");
  EXPECT_TRUE(KV_ParseUpdateInfoFile(emptyWeb, &web, &version, &remote));
  EXPECT_EQ("", web);

  EXPECT_FALSE(KV_ParseUpdateInfoFile(dir.File("missing.txt"), &web, &version, &remote));
}

TEST(UpdateInfo, SearchSkipsFoldersAndLeavesOutputsAloneWhenNone) {
  TempDir dir;
  std::string web = "keep", version = "keep", remote = "keep";
  EXPECT_EQ("", KV_FindUpdateInfoFile(dir.Path()));
  EXPECT_FALSE(KV_ReadUpdateInfo(dir.Path(), &web, &version, &remote));
  EXPECT_EQ("keep", web);

  CreateDirectoryA(dir.File("a.vmupdate").c_str(), nullptr);
  EXPECT_EQ("", KV_FindUpdateInfoFile(dir.Path()));
  dir.Write("b.vmupdate", "<WebPage>w</WebPage>");
  EXPECT_EQ(dir.File("b.vmupdate"), KV_FindUpdateInfoFile(dir.Path()));
  // A trailing backslash on the folder gives a doubled one, which Windows accepts.
  EXPECT_EQ(dir.Path() + "\\\\b.vmupdate", KV_FindUpdateInfoFile(dir.Path() + "\\"));
  EXPECT_TRUE(KV_ReadUpdateInfo(dir.Path() + "\\", &web, &version, &remote));
  EXPECT_EQ("w", web);
}

TEST(ToCrLf, EveryLineFeedOnce) {
  EXPECT_EQ("", KV_ToCrLf(""));
  EXPECT_EQ("a\r\nb\r\n", KV_ToCrLf("a\nb\n"));
  EXPECT_EQ("a\r\r\nb", KV_ToCrLf("a\r\nb"));
  EXPECT_EQ("\r\n\r\n", KV_ToCrLf("\n\n"));
  EXPECT_EQ("no break\r", KV_ToCrLf("no break\r"));
}

}  // namespace
