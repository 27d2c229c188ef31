// Reading version files, downloading them (with address overrides), comparing
// versions and cutting the new part out of a what's-new file.
// This header uses no Win32 type: the text functions also build natively.
#pragma once

#include <functional>
#include <string>

// Result codes of the web check: -1 error, 0 same version, 1 newer on the web,
// 2 installed version newer than the web's.

// ---- Tag lines: <Tag>value</Tag> on one line -----------------------------

// The value of `tag` ("<tag>" ... "</tag>") held by one line, if any: the first
// closing tag must begin after the first opening tag. Nothing is trimmed.
bool KV_TagValueInLine(const std::string& line, const std::string& tag, std::string* value);
// Hands each line of the file to `visit` (raw bytes, lines longer than 1023 bytes
// in pieces of 1023) until it returns false. False when the file cannot be opened.
bool KV_ForEachTagLine(const std::string& path,
                       const std::function<bool(const std::string& line)>& visit);
// The first value of `tag` in the file.
bool KV_ReadTagFromFile(std::string path, std::string* value, std::string tag);
bool KV_GetRemoteProgramVersion(std::string path, std::string* value);        // Program_Version
bool KV_GetRemoteWhatsNewFile(std::string path, std::string* value);          // WhatsNewFile
bool KV_GetRemoteOverrideVersionFile(std::string path, std::string* value);   // Override_VersionFileRemote
bool KV_GetRemoteOverrideWebPage(std::string path, std::string* value);       // Override_WebPage

// True for an address that begins with "http://" or "https://" (any letter case,
// blanks around it aside): the only addresses a downloaded file may send us to.
bool KV_IsWebAddress(const std::string& address);

// The address that `reference` (a redirect's Location) names, taken relative to
// `base` as RFC 3986 section 5.2 says: dot segments removed, a scheme in the
// reference always its own (a strict parser).
std::wstring KV_ResolveWebAddress(const std::wstring& base, const std::wstring& reference);

// ---- Versions --------------------------------------------------------------

// Compares dotted versions field by field as numbers (a missing field is 0).
// The message is written for every result but 0.
int KV_CompareVersions(std::string name, std::string installedVersion, std::string remoteVersion,
                       std::string* message);

// ---- What's new ------------------------------------------------------------

// Cuts the part of a what's-new text that is new to the user of `installed`.
// 1 when the result is not empty, -1 when it is.
int KV_ExtractWhatsNewSection(const std::string* text, std::string installed,
                              std::string published, std::string* out);

// ---- Downloads (Windows only) ----------------------------------------------

#ifdef _WIN32
// Downloads `address` (http or https, up to 10 HTTP redirects) and follows up to
// 10 version-file overrides. Only a 200 answer whose body arrived whole (as long
// as its Content-Length says, or chunked up to its last chunk) is a download.
// 1 with *localPath naming a temporary file of ours holding the body, -1 with
// *message set. The file is held open delete-on-close: it is read through
// KV_OpenForReading, and goes with KV_DeleteDownloadedFile or when the process
// ends, however it ends.
int KV_DownloadVersionFile(std::string name, std::string address, std::string* finalAddress,
                           std::string* message, std::string* localPath);
// The caller is done with a file that KV_DownloadVersionFile handed out: it goes
// now. (A plain DeleteFile takes its name away only where the system removes
// names at once; elsewhere the file stays until the process ends.)
void KV_DeleteDownloadedFile(const std::string& localPath);
// KV_DownloadVersionFile, then the file's text (at most `maximum` bytes, up to the
// first zero byte). With `deleteAfter` the local copy is deleted after reading.
int KV_DownloadFileContents(std::string name, std::string address, std::string* finalAddress,
                            std::string* message, std::string* contents, int maximum,
                            bool deleteAfter);

// Downloads the version file, compares versions and, for result 1, fetches the
// what's-new text. See the result codes above.
int KV_WebCheckVersion(std::string name, std::string address, std::string installedVersion,
                       std::string* webPage, std::string* altWebPage, std::string* message,
                       std::string* remoteVersion, std::string* whatsNewRaw,
                       std::string* whatsNew);

// Downloads the what's-new file and extracts its new part (1 when not empty).
int KV_GetWhatsNew(std::string name, std::string address, std::string whatsNewValue,
                   std::string* message, std::string* rawText, std::string* whatsNew,
                   std::string installed, std::string published);
// Downloads the what's-new file named by the WhatsNewFile value ("none": nothing).
int KV_DownloadWhatsNew(std::string name, std::string address, std::string whatsNewValue,
                        std::string* message, std::string* rawText);

// How long one check may take, all its downloads together, counted from the
// start of the outermost download function (milliseconds; 0 restores the
// default of 30 seconds). A download still running then is given up: the check
// goes on as if it had failed; the download asks the server nothing more, its
// request is cut (it ends and closes its connection by the deadline, one that
// trickles at its next byte), and nothing it gets reaches anyone. A body past
// 16 MiB (one that never ends) is a failed download; callers cut what they read at
// their own, far smaller, maximum.
void KV_SetUpdateCheckTimeLimit(unsigned milliseconds);

// Asked while a download runs (after every message the wait answers, and at least
// every 50 ms) and before each download starts: true gives the whole check up at
// once, as at its deadline (the program is ending). Null (the default): never.
using KV_UpdateCheckStopFn = bool (*)();
void KV_SetUpdateCheckStop(KV_UpdateCheckStopFn fn);
#endif
