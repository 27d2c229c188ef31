/*
 * Keeps the program's settings between the settings file on disk and the in-memory `TrsStorage`
 * sections, and moves one form's values between those sections and its controls. `Load` reads the
 * file, retrying while another process holds a lock, then decodes and parses it with the codec.
 * `Save` formats every section, writes it to a temporary file and swaps that file in.
 * `readFailed_` links the two: after a failed `Load`, every `Save` refuses until a later `Load`
 * succeeds. `TrsPropSaver` calls each property's getter or setter against one section and stores
 * the window placement as a ten-field text.
 */
#include "platform/Storage.h"

#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>

namespace {

// `FormatMessageA` allocates the buffer itself, and it must be released with `LocalFree`. The text
// is trimmed because system messages end in a line break, and an empty result falls back to the
// bare code.
std::string SystemErrorText(DWORD code) {
  char* buffer = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (n && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  text = TrsTrimLine(text);
  if (text.empty()) text = "system error " + std::to_string(code);
  return text;
}

// The whole file into `text`; 0, or the system's error code.
DWORD ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  LARGE_INTEGER size;
  // Reserves space only for sizes from 1 byte up to 1 GiB. Larger or unknown sizes are still read
  // completely, by appending.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30))
    text.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  DWORD got = 0, code = 0;
  for (;;) {
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      code = GetLastError();
      break;
    }
    // A successful read of 0 bytes marks the end of the file.
    if (got == 0) break;
    text.append(buffer, got);
  }
  CloseHandle(file);
  return code;
}

// Only these two codes are retried by `Load`. Any other failure is reported at once.
bool IsLockError(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

}  // namespace

// ---- Placement -------------------------------------------------------------

std::string TrsFormatPlacement(const WINDOWPLACEMENT& wp, bool appMinimized) {
  char buffer[160];
  // When the whole application is minimized, showCmd is written as 2 (`SW_SHOWMINIMIZED`) instead
  // of the form's own value.
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", static_cast<int>(wp.flags),
                appMinimized ? 2 : static_cast<int>(wp.showCmd), static_cast<int>(wp.ptMinPosition.x),
                static_cast<int>(wp.ptMinPosition.y), static_cast<int>(wp.ptMaxPosition.x),
                static_cast<int>(wp.ptMaxPosition.y), static_cast<int>(wp.rcNormalPosition.left),
                static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
                static_cast<int>(wp.rcNormalPosition.bottom));
  return buffer;
}

void TrsMergePlacement(const int f[10], bool windowVisible, WINDOWPLACEMENT& wp) {
  wp.length = sizeof(WINDOWPLACEMENT);
  // A visible window keeps its current showCmd, because the stored field f[1] is never copied
  // here.
  if (!windowVisible) wp.showCmd = 0;
  wp.flags = static_cast<UINT>(f[0]);
  wp.ptMinPosition = {f[2], f[3]};
  wp.ptMaxPosition = {f[4], f[5]};
  wp.rcNormalPosition.left = f[6];
  wp.rcNormalPosition.top = f[7];
  // right = left + (stored right - stored left), and the same for bottom: with left
  // and top taken from the same fields this is the stored right and bottom.
  wp.rcNormalPosition.right = f[8];
  wp.rcNormalPosition.bottom = f[9];
}

// ---- Storage ---------------------------------------------------------------

TrsSection& TrsStorage::Section(const std::string& name) {
  for (TrsSection& s : sections_)
    if (TrsNameEqual(s.name, name)) return s;
  sections_.push_back({name, {}});
  return sections_.back();
}

const TrsSection* TrsStorage::FindSection(const std::string& name) const {
  for (const TrsSection& s : sections_)
    if (TrsNameEqual(s.name, name)) return &s;
  return nullptr;
}

bool TrsStorage::Load(std::string* error) {
  sections_.clear();
  readFailed_ = false;
  // With no back end or no path there is nothing to read. This counts as success, and `Save` later
  // reports that no file is set.
  if (!StorageData || StorageData->FileName.empty()) return true;
  const std::string& path = StorageData->FileName;
  auto fail = [&](const std::string& why) {
    readFailed_ = true;
    if (error) *error = "The settings could not be read from \"" + path + "\": " + why;
    return false;
  };
  std::string text;
  // A sync program or virus scanner may hold the file for a moment: ask again until
  // the wait is over.
  const DWORD started = GetTickCount();
  DWORD code;
  while ((code = ReadWholeFile(path, text)) != 0 && IsLockError(code) &&
         GetTickCount() - started < LockWaitMs) {
    Sleep(50);
  }
  // A missing file or folder is an ordinary first run: storage stays empty and `readFailed_` stays
  // false.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
  if (code != 0) return fail(SystemErrorText(code));
  TrsWideLines wideLines;
  // On this failure `sections_` stays empty and `readFailed_` is set, so `Save` cannot write
  // defaults over the file.
  if (!TrsDecodeFileText(text, &wideLines))
    return fail("it holds NUL characters and is no text that the program can read.");
  sections_ = TrsParseIni(text, &wideLines);
  return true;
}

bool TrsStorage::Save(std::string* error) {
  if (!StorageData || StorageData->FileName.empty()) {
    if (error) *error = "No settings file is set.";
    return false;
  }
  const std::string& path = StorageData->FileName;
  if (readFailed_) {
    if (error)
      *error = "The settings file \"" + path + "\" could not be read, so it was not overwritten.";
    return false;
  }
  // The temporary file sits beside the settings file, for example "C:\x\a.ini.tmp".
  const std::string temp = path + ".tmp";
  const std::string text = TrsFormatIni(sections_);
  auto fail = [&](DWORD code) {
    if (error) *error = "The settings could not be saved to \"" + path + "\": " + SystemErrorText(code);
    return false;
  };
  // A temporary file left by an interrupted save (even a read-only one) is replaced.
  SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  DWORD written = 0;
  // A short write counts as failure, and the data is flushed before the swap so the replaced file
  // is never partly written.
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size() && FlushFileBuffers(file);
  DWORD code = ok ? 0 : GetLastError();
  CloseHandle(file);
  // A read-only settings file is refused, the way Windows refuses it.
  if (ok && !KV_ReplaceFile(temp, path)) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    // The temporary file is removed on every failure, and the original file is never touched.
    DeleteFileA(temp.c_str());
    return fail(code);
  }
  return true;
}

// ---- Property saver --------------------------------------------------------

void TrsPropSaver::SaveValues() {
  if (!Storage) return;
  // The section is created when it is missing.
  TrsSection& section = Storage->Section(RootSection);
  for (const TrsProperty& p : Properties) {
    TrsValue value;
    // A property whose getter is null or fails has its key removed, so a value for a path that no
    // longer exists is not kept.
    if (p.get && p.get(value))
      section.Set(p.path, value);
    else
      section.Remove(p.path);
  }
  std::string placement;
  // Without a placement callback, or when it returns false, the stored placement is left as it
  // was.
  if (getPlacement && getPlacement(placement))
    section.Set(PlacementKey, TrsValue::FromString(placement));
}

int TrsPropSaver::LoadValues() {
  if (!Storage) return 0;
  int skipped = 0;
  // Copy: a setter must not see the section change under it.
  const TrsSection section = Storage->Section(RootSection);
  for (const TrsProperty& p : Properties) {
    const TrsValue* value = section.Find(p.path);
    // A missing key or a missing setter is not counted as skipped. Only a setter's refusal is
    // counted.
    if (!value || !p.set) continue;
    if (!p.set(*value)) ++skipped;
  }
  if (const TrsValue* value = section.Find(PlacementKey)) {
    int fields[10];
    // `ToText` also accepts a placement that was read back as a number. A text without exactly ten
    // integers counts as one skipped value.
    if (TrsParsePlacement(value->ToText(), fields)) {
      if (setPlacement) setPlacement(fields);
    } else {
      ++skipped;
    }
  }
  return skipped;
}
