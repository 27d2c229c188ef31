// System DLLs the program needs only now and then (the pop-up sound, the file and
// font dialogs), loaded from the system folder on first use instead of at start-up.
// Each call fails cleanly (FALSE) when its DLL or function cannot be had.
#pragma once

#include <windows.h>
#include <commdlg.h>

BOOL SystemPlaySound(const char* sound, HMODULE module, DWORD flags);  // PlaySoundA
BOOL SystemChooseFont(CHOOSEFONTA* choose);                           // ChooseFontA
BOOL SystemGetOpenFileName(OPENFILENAMEA* open);                      // GetOpenFileNameA
BOOL SystemGetSaveFileName(OPENFILENAMEA* save);                      // GetSaveFileNameA
