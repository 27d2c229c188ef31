// Text clean-up, size/duration texts, path lists, path variables and the
// configuration folder.
#pragma once

#include <string>

// ---- Text ----------------------------------------------------------------

// Decodes &quot; &lt; &gt;, the four <br/> forms and the typographic
// Windows-1252 bytes 0x92, 0x85, 0x97, 0x96.
std::string KV_ReplaceHtmlEntities(std::string text);
// True when the lower-cased subject is longer than `suffix` and ends with it.
// `suffix` is compared as given, so pass it in lower case.
bool KV_EndsWithNoCase(const std::string& subject, const std::string& suffix);
// "1 days, 2 hours, 3 minutes, 4 seconds"; "no difference" for zero.
std::string KV_DurationToWords(double seconds);

// ---- Files and paths -----------------------------------------------------

// Size of the file in bytes, 0 when it cannot be opened. A file of 2 GB or
// more gives a negative value (shown as ">2gb" by KV_ByteCountText).
int KV_GetFileSize(const char* path);
// Deletes a file with the C run time's unlink; true on success.
bool KV_RemoveFile(const char* path);
// '/' to '\', then one trailing backslash removed.
void KV_NormalizePath(std::string& path);
// True when a '|'-separated item of `list` names `path` (case-insensitive, normalised).
bool KV_IsPathInList(const std::string& list, const std::string& path);

// ---- Path variables (%MYDOCUMENTS%, %APPDIR%, environment variables) -----

// Environment variables, then the folder and program tokens. Returns the new text.
std::string KV_LaunchFileReplaceEnvVars(const char* text);
// The fifteen folder tokens, then the program tokens. True when anything was replaced.
bool KV_LaunchFileReplace_Folders(std::string& text);
// "%APPDIR%" and "%APPDRIVE%". True when at least one was replaced.
bool KV_LaunchFileReplace_Specials(std::string& text);
// Replaces `token` ("%NAME%") by the environment variable NAME (empty when unset).
bool KV_ReplaceEnvVarToken(std::string& text, const std::string& token);
// Replaces `token` by the special folder's path (or the fallback's, -1 for none).
bool KV_ReplaceSpecialFolderToken(std::string& text, const std::string& token, int csidl,
                                  int fallbackCsidl);
// Path of the special folder (no trailing backslash) + suffix; the suffix alone when none.
std::string KV_GetSpecialFolderPath(int csidl, const std::string& suffix);

// Seam for tests: the special-folder lookup ("" when the folder has no path).
// Null restores the shell's lookup.
using KV_SpecialFolderLookup = std::string (*)(int csidl);
void KV_SetSpecialFolderLookup(KV_SpecialFolderLookup lookup);
// Seam for tests: the shell's wide lookup behind the default one, which turns its
// answer into the ANSI form. Null restores the shell's.
using KV_WideSpecialFolderLookup = std::wstring (*)(int csidl);
void KV_SetWideSpecialFolderLookup(KV_WideSpecialFolderLookup lookup);

// ---- Configuration folder ------------------------------------------------

// Resolves the folder that keeps the settings and books ("ConfigDir.ini" /
// "ConfigDir_Default.ini" beside the program: PORTABLE, CONFIGDIR). The folder
// ends with a backslash. True when it passed the writability probe. A CONFIGDIR
// folder whose name the code page cannot hold is used by its short name; one that
// has none is named in `unusableFolder` (the default folder is used instead).
bool KV_GetConfigDirectory(std::string programFolder, std::string& folder, bool create,
                           std::string productFolderName, std::string subPath, bool& portable,
                           std::string* unusableFolder = nullptr);
// First "key=value" line of the file with exactly this key; false when none. The
// file is read in the encoding it declares (Kvutils_encoding.h); a character the
// code page lacks comes out as the system's conversion gives it.
bool KV_ReadKeyValueFromFile(std::string path, std::string key, std::string& value);
// Copies the file from the program folder into the configuration folder when it is
// not there yet, and cleans up its VirtualStore copy without losing settings.
bool KV_CopyFileToConfigDirIfMissing(std::string programFolder, std::string fileName,
                                     std::string configFolder, bool create);
// Makes base\name (seeded from seed\name when given). True when it exists at the end.
bool KV_EnsureConfigSubfolder(std::string subFolderName, std::string baseFolder,
                              std::string seedFolder);
// Copies the files and folders of `source` that `target` lacks. Always true.
bool KV_SeedFolderCopy(std::string source, std::string target);
// True when "testing_configdir_writability.dat" can be created in the folder.
bool KV_IsFolderWritable(std::string folder);
// True on Windows major version 6 (Vista) or later.
bool KV_OSIsVistaOrLater();

// Seam for tests: the Windows major version (null restores GetVersionExA).
using KV_OsMajorVersionQuery = int (*)();
void KV_SetOsMajorVersionQuery(KV_OsMajorVersionQuery query);
