/*
 * Reaches four functions of winmm.dll and comdlg32.dll through pointers that KV_SystemFn looks up.
 * Each wrapper keeps its pointer in a function-local static and returns FALSE without calling
 * anything when that pointer is null.
 */
#include "platform/SystemDlls.h"

#include "kvutils/Kvutils_win.h"

namespace {

using PlaySoundFn = BOOL(WINAPI*)(LPCSTR, HMODULE, DWORD);
using ChooseFontFn = BOOL(WINAPI*)(LPCHOOSEFONTA);
using FileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);

}  // namespace

BOOL SystemPlaySound(const char* sound, HMODULE module, DWORD flags) {
  // The static is set on the first call only, so a lookup that gave null is kept and is not tried
  // again.
  static const PlaySoundFn fn = KV_SystemFn<PlaySoundFn>("winmm.dll", "PlaySoundA");
  return fn ? fn(sound, module, flags) : FALSE;
}

BOOL SystemChooseFont(CHOOSEFONTA* choose) {
  static const ChooseFontFn fn = KV_SystemFn<ChooseFontFn>("comdlg32.dll", "ChooseFontA");
  return fn ? fn(choose) : FALSE;
}

BOOL SystemGetOpenFileName(OPENFILENAMEA* open) {
  static const FileNameFn fn = KV_SystemFn<FileNameFn>("comdlg32.dll", "GetOpenFileNameA");
  return fn ? fn(open) : FALSE;
}

BOOL SystemGetSaveFileName(OPENFILENAMEA* save) {
  static const FileNameFn fn = KV_SystemFn<FileNameFn>("comdlg32.dll", "GetSaveFileNameA");
  return fn ? fn(save) : FALSE;
}
