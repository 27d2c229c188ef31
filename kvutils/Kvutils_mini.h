// Small text, number and file helpers used all over the program.
// Text and number functions build on any platform; the Win32 ones only on Windows.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// ---- Fields and trimming -------------------------------------------------

// Cuts the first field (up to `separator` outside double quotes) off `text`.
// Both the field and the rest are trimmed. False only for an empty text.
bool KV_SplitFirstField(std::string& text, std::string& field, char separator);
// Mirror image of KV_SplitFirstField: cuts the last field off the text.
bool KV_SplitLastField(std::string& text, std::string& field, char separator);

// Whitespace is exactly blank, tab, CR and LF.
void KV_Trim(std::string& text);
void KV_TrimWhitespace(std::string& text);
void KV_TrimRightWhitespace(std::string& text);
void KV_RemoveWhitespace(std::string& text);

// Replaces every occurrence of `pattern`; inserted text is never searched again.
// With `skipEscaped`, a backslash pattern preceded by a backslash is left alone.
// Returns the number of replacements.
int KV_ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement,
                  bool skipEscaped);

// Where the line of `text` (narrow or wide) that begins at `pos` ends, and in `next`
// where the line after it begins: a line ends at CR LF, at LF or at a lone CR, as
// editors on every system save text. The text is through once `pos` passes its size.
template <class Text>
size_t KV_LineEnd(const Text& text, size_t pos, size_t& next) {
  size_t end = pos;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  next = end + 1;
  if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++next;
  return end;
}

// ASCII-only lower-casing ('A'-'Z').
std::string KV_ToLower(std::string text);
// True when `text` begins with `prefix`, ASCII letters compared without case.
bool KV_StartsWithNoCase(const std::string& text, const char* prefix);
// The longest web address handed to the shell: the limit of Windows' own
// browser components.
constexpr size_t kMaxWebAddressLength = 2083;
// The address to hand to the shell for a web page: `address` itself when it
// begins with "http://" or "https://" (any letter case), names a host, is at most
// kMaxWebAddressLength characters long, and every character is one a URL holds
// (letters, digits, "-._~:/?#[]@!$&'()*+,;=" and "%" with two hex digits);
// otherwise "", and nothing is to be opened. So a downloaded or hand-written
// address cannot add words to a command line.
std::string KV_WebAddressForShell(const std::string& address);
// Removes one pair of enclosing double quotes.
void KV_StripQuotes(std::string& text);
// Ends the NUL-terminated buffer at the first byte 0x01-0x0D or 0x80-0xFF.
void KV_CutAtControlChar(char* buffer);
// True when a (trimmed) field of the comma list equals `item` exactly.
bool KV_IsInCommaList(const std::string& item, const std::string& list);

// ---- Numbers -------------------------------------------------------------

int KV_StrToInt(const char* text);            // atol rules; 0 for no number
long KV_StrToLong(const char* text);          // same as KV_StrToInt
long KV_StrToLongAutoBase(const char* text);  // strtol base 0 ("0x1A", "010", "10")
bool KV_StrToBool(const char* text);          // "true"/"True"/"TRUE", "false"/..., else atol > 0
std::string KV_IntToStr(int value);
std::string KV_LongToStr(long value);
std::string KV_LongIntToStr(long value);
std::string KV_ULongToStr(unsigned long value);
std::string KV_IntToZeroPaddedStr(int value, int width);  // "%0*d"
std::string KV_BoolToStr(bool value);                     // "true" / "false"
// ctime() text (with its line feed), "invalid" when the time cannot be converted.
std::string KV_TimeToText(std::time_t time);
double KV_Abs(double value);

// ---- Paths and files -----------------------------------------------------

// True when the path is not to be probed: network paths and paths without a drive letter.
bool KV_ShouldSkipFileCheck(const char* path);
// True when the path begins with two backslashes.
bool KV_IsUncPath(const char* path);
// Removes one trailing '\' or '/' (a one-byte path stays).
void KV_RemoveTrailingSlash(std::string& path);
// Writes the text with every line break (CR, CR LF or a lone LF) as CR LF and no
// line end added after the last line. False when the file cannot be opened or written.
bool KV_SaveTextToFile(const std::string& text, const std::string& path);
// Opens the file to read its raw bytes ("rb"), letting others read, write and
// delete it meanwhile: a file held open delete-on-close (a download's copy) can
// be read no other way. Null when it cannot be opened.
std::FILE* KV_OpenForReading(const std::string& path);

#ifdef _WIN32
// An existing file (not a folder); network and drive-less paths count as existing unprobed.
bool KV_FileExists(const char* path);
// An existing file (not a folder), always asked of the disk: a relative path
// counts from the current folder, a network path is looked up.
bool KV_FileExistsOnDisk(const std::string& path);

// ---- Window queries ------------------------------------------------------

// Full rectangle of the monitor nearest to the window (0x0 when the query fails).
bool KV_GetMonitorRect(HWND window, RECT& rect);
// True when the window (null: the foreground window) covers its whole monitor.
bool KV_IsFullScreenAppActive(HWND window);

// Seam for tests: the window handles KV_IsFullScreenAppActive asks the system for.
struct KV_WindowQueries {
  HWND (*foreground)();
  HWND (*desktop)();
  HWND (*shell)();
};
// Null restores the system's queries.
void KV_SetWindowQueries(const KV_WindowQueries* queries);
#endif
