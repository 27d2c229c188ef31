#include "platform/SystemDlls.h"

#include <string>

namespace {

// The function from the DLL of that name in the system folder (never one beside
// the program), or null. Resolved by each caller once.
template <class Fn>
Fn Resolve(const char* dll, const char* name) {
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  HMODULE module = LoadLibraryA((std::string(folder, n) + "\\" + dll).c_str());
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  // Through the generic function pointer type, which converts to any other.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

using PlaySoundFn = BOOL(WINAPI*)(LPCSTR, HMODULE, DWORD);
using ChooseFontFn = BOOL(WINAPI*)(LPCHOOSEFONTA);
using FileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);

}  // namespace

BOOL SystemPlaySound(const char* sound, HMODULE module, DWORD flags) {
  static const PlaySoundFn fn = Resolve<PlaySoundFn>("winmm.dll", "PlaySoundA");
  return fn ? fn(sound, module, flags) : FALSE;
}

BOOL SystemChooseFont(CHOOSEFONTA* choose) {
  static const ChooseFontFn fn = Resolve<ChooseFontFn>("comdlg32.dll", "ChooseFontA");
  return fn ? fn(choose) : FALSE;
}

BOOL SystemGetOpenFileName(OPENFILENAMEA* open) {
  static const FileNameFn fn = Resolve<FileNameFn>("comdlg32.dll", "GetOpenFileNameA");
  return fn ? fn(open) : FALSE;
}

BOOL SystemGetSaveFileName(OPENFILENAMEA* save) {
  static const FileNameFn fn = Resolve<FileNameFn>("comdlg32.dll", "GetSaveFileNameA");
  return fn ? fn(save) : FALSE;
}
