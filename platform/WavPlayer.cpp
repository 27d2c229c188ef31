#include "platform/WavPlayer.h"

#include <mmsystem.h>

#include <fstream>
#include <iterator>

#include "platform/Application.h"
#include "platform/UserActions.h"
#include "platform/SystemDlls.h"

namespace {

// PlaySound plays one sound per process; this is the buffer it was last given.
const char* g_playingBuffer = nullptr;

const char kUploadError[] = "This file can not be uploaded.";

}  // namespace

bool TStoredFile::Upload(const std::string& path) {
  std::vector<char> bytes;
  bool read = false;
  try {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      read = !in.bad();
    }
  } catch (...) {
    read = false;  // e.g. a file too large to hold
  }
  if (!read) {
    ShowUserBox(nullptr, kUploadError, Application.Title(), MB_OK | MB_ICONERROR);
    return false;
  }
  Assign(std::move(bytes), path);
  return true;
}

bool TStoredFile::LoadFromResource(HMODULE module, int id) {
  HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), "WAVE");
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  DWORD size = SizeofResource(module, info);
  const char* bytes = handle ? static_cast<const char*>(LockResource(handle)) : nullptr;
  if (!bytes || size == 0) return false;
  Assign(std::vector<char>(bytes, bytes + size));
  return true;
}

void TStoredFile::Assign(std::vector<char> bytes, const std::string& fileName) {
  // The system reads the buffer while it plays: stop before it goes away.
  player_.Stop();
  data_ = std::move(bytes);
  fileName_ = fileName;
}

void TStoredFile::Clear() { Assign(std::vector<char>()); }

TacWavPlayer::~TacWavPlayer() { Stop(); }

bool TacWavPlayer::IsPlayingOwnSound() const {
  return g_playingBuffer != nullptr && !WaveSound.Empty() &&
         g_playingBuffer == WaveSound.Data().data();
}

void TacWavPlayer::Play() {
  // Once the program is ending nothing sounds any more.
  if (WaveSound.Empty() || Application.Terminated()) return;
  const char* buffer = WaveSound.Data().data();
  // Any earlier sound is cut off by the new one; remember which buffer is in use.
  g_playingBuffer = buffer;
  if (!SystemPlaySound(buffer, nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
    g_playingBuffer = nullptr;
  }
}

void TacWavPlayer::Stop() {
  if (!IsPlayingOwnSound()) return;
  SystemPlaySound(nullptr, nullptr, 0);
  g_playingBuffer = nullptr;
}
