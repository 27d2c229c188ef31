// In-memory WAV player: the sound's bytes live in the player, so it plays
// without touching the disk and keeps playing while the file changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TacWavPlayer;

// The stored sound: the bytes of a WAV file and the name of the file they came from.
class TStoredFile {
public:
  explicit TStoredFile(TacWavPlayer& player) : player_(player) {}
  TStoredFile(const TStoredFile&) = delete;
  TStoredFile& operator=(const TStoredFile&) = delete;

  // Reads the whole file as the new sound and keeps its name. When it cannot be
  // read, shows "This file can not be uploaded." (error icon) and keeps the old sound.
  bool Upload(const std::string& path);
  // Takes the bytes of a resource of the module (type "WAVE"); false when missing.
  bool LoadFromResource(HMODULE module, int id);
  void Assign(std::vector<char> bytes, const std::string& fileName = std::string());
  void Clear();

  const std::vector<char>& Data() const { return data_; }
  const std::string& FileName() const { return fileName_; }
  bool Empty() const { return data_.empty(); }

private:
  TacWavPlayer& player_;
  std::vector<char> data_;
  std::string fileName_;
};

class TacWavPlayer {
public:
  TacWavPlayer() : WaveSound(*this) {}
  ~TacWavPlayer();
  TacWavPlayer(const TacWavPlayer&) = delete;
  TacWavPlayer& operator=(const TacWavPlayer&) = delete;

  // Starts playing the sound asynchronously and returns at once (nothing when empty).
  void Play();
  // Stops the sound when it is this player's that is playing.
  void Stop();
  bool IsPlayingOwnSound() const;

  TStoredFile WaveSound;
};
