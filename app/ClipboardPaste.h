// The clipboard and the synthetic Ctrl+V that pastes a quote into the program
// in front. The key sender is a seam so tests can see the events.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Puts the text on the clipboard (CF_TEXT). The clipboard may be held by another
// program for a moment, so opening it is retried a few times. False when it
// could not be opened or the text not placed.
bool PutTextOnClipboard(HWND owner, const std::string& text);

// The seven keyboard events of a paste: Shift, Ctrl and Alt released (the user
// may still hold the hotkey's modifiers), Ctrl down, V down, V up, Ctrl up.
std::vector<INPUT> PasteKeyEvents();

// Sends keyboard events; SendInput by default. Returns the number sent.
using TKeySender = std::function<UINT(std::vector<INPUT>& events)>;
TKeySender& PasteKeySender();
void ResetPasteKeySender();
