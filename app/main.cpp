// Orvane's entry point (the sequence itself is RunProgram, beside the forms).
#include <windows.h>

#include "app/StartUpTrace.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
