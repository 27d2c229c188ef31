/*
 * Puts text on the clipboard and builds the keystrokes that paste it. PutTextOnClipboard retries
 * opening the clipboard, copies the text into movable memory and hands it over as CF_TEXT.
 * PasteKeyEvents builds a sequence that releases the modifiers and then presses Ctrl+V, and
 * callers send it through PasteKeySender, which is SendInput unless replaced.
 */
#include "app/ClipboardPaste.h"

#include <cstring>

namespace {

UINT SendWithSendInput(std::vector<INPUT>& events) {
  return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

const int kOpenAttempts = 5;
const DWORD kOpenRetryMs = 20;

}  // namespace

bool PutTextOnClipboard(HWND owner, const std::string& text) {
  bool opened = false;
  // Up to five tries with 20 ms between them, so at most 80 ms of waiting before giving up.
  for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
    if (attempt > 0) Sleep(kOpenRetryMs);
    opened = OpenClipboard(owner) != FALSE;
  }
  if (!opened) return false;
  bool placed = false;
  if (EmptyClipboard()) {
    // The extra byte carries the terminating zero, since CF_TEXT data is a null-terminated string.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (memory) {
      if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        placed = SetClipboardData(CF_TEXT, memory) != nullptr;
      }
      if (!placed) GlobalFree(memory);  // the clipboard owns it only on success
    }
  }
  CloseClipboard();
  return placed;
}

std::vector<INPUT> PasteKeyEvents() {
  const struct {
    WORD key;
    bool up;
  } sequence[] = {{VK_SHIFT, true}, {VK_CONTROL, true}, {VK_MENU, true}, {VK_CONTROL, false},
                  {'V', false},     {'V', true},        {VK_CONTROL, true}};
  std::vector<INPUT> events;
  for (const auto& step : sequence) {
    INPUT input;
    std::memset(&input, 0, sizeof(input));
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = step.key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(step.key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = step.up ? KEYEVENTF_KEYUP : 0;
    events.push_back(input);
  }
  return events;
}

TKeySender& PasteKeySender() {
  // Built on first use; tests may assign another sender, and ResetPasteKeySender puts SendInput
  // back.
  static TKeySender sender = SendWithSendInput;
  return sender;
}

void ResetPasteKeySender() { PasteKeySender() = SendWithSendInput; }
