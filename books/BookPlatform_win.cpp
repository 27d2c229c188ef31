#include "books/BookPlatform.h"

#include "kvutils/Kvutils_win.h"

namespace books {

FILETIME FileWriteTime(const std::string& path) {
  // Asked of the folder entry, without opening the file: the change pass asks this
  // of every enabled book before each quote.
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return FILETIME{};
  return data.ftLastWriteTime;
}

bool GetFolderIdentity(const std::string& path, FolderIdentity& identity) {
  // Opening follows a link to its target; attribute access is enough.
  HANDLE folder = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!ok) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.indexHigh = info.nFileIndexHigh;
  identity.indexLow = info.nFileIndexLow;
  return true;
}

void ListFolder(const std::string& pattern,
                const std::function<void(const WIN32_FIND_DATAA&)>& visit) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  struct Closer {
    HANDLE handle;
    ~Closer() { FindClose(handle); }
  } closer{find};
  do {
    visit(data);
  } while (FindNextFileA(find, &data));
}

bool CreateTempFileBeside(const std::string& target, std::string& tempPath) {
  size_t cut = target.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "." : target.substr(0, cut == 0 ? 1 : cut);
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "orv", 0, name) == 0) return false;
  tempPath = name;
  return true;
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return KV_ReplaceFile(source, target);
}

}  // namespace books
