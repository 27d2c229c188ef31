// What downloads leave behind in this process and on disk: threads, download
// workers, and files that hold bytes of a loopback server's bodies
// (LoopbackHttpServer::BodyMarker); and what the download tests and benchmark
// share to wait for them and to give a check up when its request arrived.
// Header only, Windows.
#pragma once

#include "tests/support/LoopbackHttpServer.h"  // before windows.h: it brings winsock2.h

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <string>
#include <vector>

#include "update/Zezariv_ezudevaduda.h"

namespace traces {

// Threads of this process for which `counts` holds (by thread id); -1 when they
// cannot be listed.
template <class Counts>
int CountThreads(Counts counts) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId() && counts(entry.th32ThreadID)) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// Threads of this process.
inline int ProcessThreads() {
  return CountThreads([](DWORD) { return true; });
}

// Update download workers of this process still running (threads named "Orvane
// download"); -1 when the system cannot tell thread names. A download asks its
// server nothing, and holds no connection, once its worker is gone.
inline int DownloadWorkers() {
  using GetName = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  static const GetName getName = reinterpret_cast<GetName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (getName == nullptr) return -1;
  return CountThreads([](DWORD id) {
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (thread == nullptr) return false;  // ended meanwhile
    PWSTR name = nullptr;
    bool worker = false;
    if (SUCCEEDED(getName(thread, &name)) && name != nullptr) {
      worker = std::wstring(name) == L"Orvane download";
      LocalFree(name);
    }
    CloseHandle(thread);
    return worker;
  });
}

struct FoundFile {
  std::wstring path;
  unsigned long long size;
};

// Files under `folder` (recursively) whose first bytes hold the marker, or, for a
// file shorter than the marker, are enough of its beginning to name the server.
inline void FindFilesHolding(const std::wstring& folder, const std::string& marker,
                             std::vector<FoundFile>* found) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FindFilesHolding(path, marker, found);
      }
      continue;
    }
    const unsigned long long size =
        (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0) continue;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char head[4096];
    DWORD n = 0;
    ReadFile(file, head, sizeof head, &n, nullptr);
    CloseHandle(file);
    const std::string text(head, n);
    const DWORD kShortest = 12;  // as much of the marker as names its server
    if (text.find(marker) != std::string::npos ||
        (n >= kShortest && n < marker.size() && marker.compare(0, n, text) == 0)) {
      found->push_back({path, size});
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Every file in the user's profile and the temporary folder that holds bytes
// marked so: what downloads from that server left on disk, wherever they went.
inline std::vector<FoundFile> FilesHolding(const std::string& marker) {
  std::vector<FoundFile> found;
  wchar_t folder[MAX_PATH + 1] = {0};
  std::wstring profile;
  if (GetEnvironmentVariableW(L"USERPROFILE", folder, MAX_PATH) != 0) {
    profile = folder;
    FindFilesHolding(profile, marker, &found);
  }
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n != 0 && n < MAX_PATH) {
    std::wstring temp(folder, n);
    if (temp.back() == L'\\') temp.pop_back();
    // The temporary folder usually lies inside the profile.
    const bool inside = !profile.empty() && temp.size() > profile.size() &&
                        CompareStringOrdinal(temp.c_str(), static_cast<int>(profile.size()),
                                             profile.c_str(), -1, TRUE) == CSTR_EQUAL &&
                        temp[profile.size()] == L'\\';
    if (!inside) FindFilesHolding(temp, marker, &found);
  }
  return found;
}

// Polls until `done` holds or `ms` have passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
}

// The update check's stop hook, for the lifetime of this object: true once the
// server has seen `hits` requests of `path` (the check is then given up as at
// its deadline). When it first says so for a count, the download that made the
// request is waiting for its answer, so its worker runs: the fewest workers
// DownloadWorkers() saw at those moments tells that it sees running ones (if it
// did not, every wait for the workers' end would pass at once).
class StopWhenAsked {
 public:
  StopWhenAsked(const LoopbackHttpServer& server, const std::string& path, int hits) {
    server_ = &server;
    path_ = path;
    hits_ = hits;
    seenFor_ = -1;
    fewestWorkers_ = kNotAsked;
    KV_SetUpdateCheckStop(Asked);
  }
  ~StopWhenAsked() {
    KV_SetUpdateCheckStop(nullptr);
    server_ = nullptr;
  }
  void At(int hits) { hits_ = hits; }
  // The fewest download workers running when the hook asked a check to stop;
  // kNotAsked when it never did.
  int FewestWorkersAtStop() const { return fewestWorkers_; }
  static constexpr int kNotAsked = 1 << 30;
  StopWhenAsked(const StopWhenAsked&) = delete;
  StopWhenAsked& operator=(const StopWhenAsked&) = delete;

 private:
  static bool Asked() {
    const bool asked = server_ != nullptr && server_->Hits(path_) >= hits_;
    if (asked && seenFor_ != hits_) {
      seenFor_ = hits_;
      const int workers = DownloadWorkers();
      if (workers < fewestWorkers_) fewestWorkers_ = workers;
    }
    return asked;
  }
  static inline const LoopbackHttpServer* server_ = nullptr;
  static inline std::string path_;
  static inline int hits_ = 0;
  static inline int seenFor_ = -1;
  static inline int fewestWorkers_ = kNotAsked;
};

}  // namespace traces
