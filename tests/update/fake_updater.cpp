// Stands in for the updater program in the launch tests: records how it was
// started (its own path, command line, working folder) beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, MAX_PATH - 1);
  char cwd[MAX_PATH] = {0};
  GetCurrentDirectoryA(MAX_PATH - 1, cwd);
  std::string folder = module;
  folder.resize(folder.find_last_of('\\') + 1);
  // Written under a temporary name and renamed, so a reader never sees half a record.
  const std::string part = folder + "updater-ran.part";
  FILE* out = std::fopen(part.c_str(), "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "%s\n%s\n%s\n", module, GetCommandLineA(), cwd);
  std::fclose(out);
  MoveFileA(part.c_str(), (folder + "updater-ran.txt").c_str());
  return 0;
}
