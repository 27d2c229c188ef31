// The program's own folder (Win32).
#include "kvutils/Kvutils_win_mini.h"

#include <windows.h>

#include <vector>

namespace {

std::string SystemModuleFileName() {
  // Grow the buffer until the whole name fits: a cut name would be a wrong folder.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768 * 2) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

KV_ModuleFileNameQuery g_moduleFileName = SystemModuleFileName;

}  // namespace

void KV_SetModuleFileNameQuery(KV_ModuleFileNameQuery query) {
  g_moduleFileName = query != nullptr ? query : SystemModuleFileName;
}

std::string KV_GetExeDirectory(const char* subFolder) {
  std::string folder = g_moduleFileName();
  size_t cut = folder.rfind('\\');
  if (cut != std::string::npos) folder.resize(cut);
  if (subFolder != nullptr && subFolder[0] != '\0') {
    folder += '\\';
    folder += subFolder;
  }
  KV_AddTrailingSlash(folder);
  return folder;
}
