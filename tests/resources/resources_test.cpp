// The resources compiled into the program: icon sizes, the two built-in
// sounds, the menu image strip, version information and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// Returns the executable's folder with its trailing separator; if the path held no slash at all,
// npos + 1 wraps to 0 and the result is an empty string.
std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// Looks only in the running executable's own module; a missing resource gives an empty vector,
// which callers test through empty() or a size assertion. The bytes are copied so the vector
// outlives the locked resource.
std::vector<unsigned char> ResourceBytes(int id, const char* type) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC info = FindResourceA(self, MAKEINTRESOURCEA(id), type);
  if (!info) return {};
  HGLOBAL handle = LoadResource(self, info);
  const unsigned char* data = static_cast<const unsigned char*>(LockResource(handle));
  return std::vector<unsigned char>(data, data + SizeofResource(self, info));
}

// Assembles a little-endian value, the low byte first; bytes 24 08 00 00 give 0x824, which is
// 2084. The top byte is widened to uint32_t before the shift by 24. The caller must keep at + 3
// inside the vector.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

// A WAV that the system's player accepts: RIFF/WAVE, a PCM "fmt " chunk and a
// "data" chunk that lies inside the file. Returns "" or what is wrong.
std::string CheckPcmWav(const std::vector<unsigned char>& b) {
  // 44 bytes is the smallest layout that fits: a 12-byte RIFF header, an 8-byte chunk header with
  // 16 bytes of PCM format, and an 8-byte data header.
  if (b.size() < 44) return "too short";
  if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return "no RIFF/WAVE";
  // The RIFF size field counts everything after its first 8 bytes, so a 1000-byte file must store
  // 992.
  if (Le32(b, 4) + 8 != b.size()) return "RIFF size does not match the file";
  bool fmt = false;
  // Chunks start after the 12-byte RIFF header; each one is a 4-byte id and a 4-byte size,
  // followed by its payload.
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = Le32(b, at + 4);
    if (at + 8 + size > b.size()) return "chunk runs past the end";
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (Le16(b, at + 8) != WAVE_FORMAT_PCM) return "not PCM";
      fmt = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      // Stops at the first data chunk: a fmt chunk must already have been seen, and the data must
      // not be empty.
      return fmt && size > 0 ? "" : "data before fmt or empty";
    }
    // Odd payloads carry a pad byte, so a chunk of size 5 advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return "no data chunk";
}

TEST(ProgramResources, IconHasTheTraySizes) {
  for (int size : {16, 32, 48}) {
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_ORVANE), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm = {};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, size);
    EXPECT_EQ(bm.bmHeight, size);
    // GetIconInfo hands back new mask and color bitmaps that the caller must delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  // The icon group itself lists exactly the three sizes (GRPICONDIR entries of 14 bytes).
  std::vector<unsigned char> group = ResourceBytes(IDI_ORVANE, MAKEINTRESOURCEA(14));
  // Resource type 14 is the icon group: a 6-byte header whose count sits at offset 4, followed by
  // 14-byte entries.
  ASSERT_GE(group.size(), 6u + 3 * 14);
  ASSERT_EQ(Le16(group, 4), 3);
  // Each entry's first byte is the width, so i = 0, 1, 2 expects 16, 32, 48 in that order.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(group[6 + 14 * i], 16 * (i + 1)) << i;
}

TEST(ProgramResources, BuiltInSoundsArePlayablePcmWavs) {
  for (int id : {IDR_WAV_POPUP, IDR_WAV_TICK}) {
    std::vector<unsigned char> wav = ResourceBytes(id, "WAVE");
    ASSERT_FALSE(wav.empty()) << id;
    EXPECT_EQ(CheckPcmWav(wav), "") << id;
  }
}

TEST(ProgramResources, ShippedSoundsArePcmWavsAndTheDefaultIsThere) {
  const std::string folder = ModuleFolder() + "Sounds\\";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*.wav").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  bool sawDefault = false;
  do {
    std::string name = found.cFileName;
    sawDefault |= name == "notifyquiet.wav";
    HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    // Only the low 32 bits of the size are taken, which is enough for sound files.
    std::vector<unsigned char> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(CheckPcmWav(bytes), "") << name;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_TRUE(sawDefault) << "the default sound notifyquiet.wav is missing";
}

TEST(ProgramResources, MenuImageStripHoldsEveryImageWithAlpha) {
  // LR_CREATEDIBSECTION makes GetObject fill a whole DIBSECTION, including the bmBits pointer read
  // below.
  HBITMAP strip = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MENUIMAGES),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(strip, nullptr);
  DIBSECTION dib = {};
  ASSERT_EQ(GetObjectA(strip, sizeof dib, &dib), int(sizeof dib));
  // The images sit side by side in one row, so the width is the image size times the count.
  EXPECT_EQ(dib.dsBm.bmWidth, ORVANE_MENUIMG_SIZE * ORVANE_MENUIMG_COUNT);
  EXPECT_EQ(dib.dsBm.bmHeight, ORVANE_MENUIMG_SIZE);
  ASSERT_EQ(dib.dsBm.bmBitsPixel, 32);
  // Every image has visible pixels, and transparent pixels are all zero
  // (so the data serves as premultiplied alpha too).
  const unsigned char* bits = static_cast<const unsigned char*>(dib.dsBm.bmBits);
  for (int image = 0; image < ORVANE_MENUIMG_COUNT; ++image) {
    int opaque = 0;
    for (int y = 0; y < ORVANE_MENUIMG_SIZE; ++y) {
      for (int x = 0; x < ORVANE_MENUIMG_SIZE; ++x) {
        // Each pixel is 4 bytes with alpha at index 3; for size 16, image 2 and x 3, the offset is
        // (32 + 3) * 4 = 140 bytes into the row. Row order does not matter, since every row is
        // checked.
        const unsigned char* px = bits + y * dib.dsBm.bmWidthBytes + (image * ORVANE_MENUIMG_SIZE + x) * 4;
        // Only fully opaque or fully clear pixels pass; any partial alpha fails the assertion.
        if (px[3] == 255) ++opaque;
        else ASSERT_TRUE(px[3] == 0 && px[0] == 0 && px[1] == 0 && px[2] == 0) << image;
      }
    }
    EXPECT_GT(opaque, 20) << "image " << image;
  }
  DeleteObject(strip);
}

TEST(ProgramResources, VersionInformationAndManifest) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  // A size of 0 means the executable carries no version resource.
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
  char* product = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\ProductName",
                             reinterpret_cast<void**>(&product), &length));
  EXPECT_STREQ(product, "Orvane");
  VS_FIXEDFILEINFO* fixed = nullptr;
  // The root query "\\" returns the fixed block, whose high word of dwFileVersionMS holds the
  // major number and whose low word holds the minor.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), ORVANE_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), ORVANE_VERSION_MINOR);

  // Type 24 is the manifest; if it is missing, the text is empty and both searches fail.
  std::vector<unsigned char> manifest = ResourceBytes(1, MAKEINTRESOURCEA(24));
  std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace
