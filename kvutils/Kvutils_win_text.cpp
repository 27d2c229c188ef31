// Size texts and random numbers. No Win32 here.
#include "kvutils/Kvutils_win.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kvutils/Kvutils.h"

// The units are powers of 1024. Example: 1536 gives "1.50kb", 1023 gives "1023b", and the -1 that
// KV_GetFileSize gives for 2 GB or more gives ">2gb".
std::string KV_ByteCountText(double byteCount, bool inParentheses) {
  // Big enough for any double printed with "%.2f" (DBL_MAX has 309 digits).
  char buffer[400];
  if (byteCount < 0) {
    std::snprintf(buffer, sizeof buffer, ">2gb");
  } else if (byteCount >= 1073741824.0) {
    std::snprintf(buffer, sizeof buffer, "%.2fgb", byteCount / 1073741824.0);
  } else if (byteCount >= 1048576.0) {
    std::snprintf(buffer, sizeof buffer, "%.2fmb", byteCount / 1048576.0);
  } else if (byteCount >= 1024.0) {
    std::snprintf(buffer, sizeof buffer, "%.2fkb", byteCount / 1024.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0fb", byteCount);
  }
  return inParentheses ? " (" + std::string(buffer) + ")" : std::string(buffer);
}

std::string KV_FileSizeText(const std::string& path) {
  // A file that cannot be opened has size 0, so it shows as "0b".
  return KV_ByteCountText(KV_GetFileSize(path.c_str()), false);
}

// Each rand() call adds only its low byte, filled from the lowest byte upward. The seed is set
// once, on the first call.
std::uint32_t KV_Random32() {
  static bool seeded = false;
  if (!seeded) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    seeded = true;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(std::rand() & 0xFF) << (8 * i);
  }
  return value;
}
