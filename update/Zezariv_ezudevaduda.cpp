// Downloads of the version and what's-new files and the web version check.
#include "update/Zezariv_ezudevaduda.h"

#include <windows.h>
#include <urlmon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

const unsigned kDefaultTimeLimitMs = 30000;
unsigned g_timeLimitMs = kDefaultTimeLimitMs;

// Version and what's-new files are a few lines: a larger answer is no such file,
// and reading it would only hold the program up.
const ULONG kMaxDownloadBytes = 1024 * 1024;

// One deadline for a whole check: the outermost download function sets it and
// every download inside it (overrides, what's new) shares it. GUI thread only.
int g_deadlineDepth = 0;
DWORD g_deadline = 0;

class CheckDeadline {
 public:
  CheckDeadline() {
    if (g_deadlineDepth++ == 0) g_deadline = GetTickCount() + g_timeLimitMs;
  }
  ~CheckDeadline() { --g_deadlineDepth; }
  CheckDeadline(const CheckDeadline&) = delete;
  CheckDeadline& operator=(const CheckDeadline&) = delete;
};

bool Passed(DWORD deadline) { return static_cast<LONG>(deadline - GetTickCount()) <= 0; }

DWORD RemainingMs() {
  const LONG left = static_cast<LONG>(g_deadline - GetTickCount());
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// One download, shared by the thread that runs it and the thread that waits for
// it. The waiter may give up at the deadline and return; the download thread
// then finishes on its own with nothing but this block, which it co-owns.
struct DownloadJob {
  DownloadJob(std::string a, DWORD d) : address(std::move(a)), deadline(d) {}
  const std::string address;
  const DWORD deadline;
  enum : LONG { kRunning, kFinished, kAbandoned };
  volatile LONG state = kRunning;
  // Written by the download thread before it sets kFinished.
  bool ok = false;
  std::string localPath;
};

// Watches one download: aborts it past the deadline, when the waiter has given
// up, or past the size bound, and keeps the HTTP status, since an error page
// arrives as a successful download.
class BoundedDownload : public IBindStatusCallback, public IHttpNegotiate {
 public:
  explicit BoundedDownload(std::shared_ptr<DownloadJob> job) : job_(std::move(job)) {}

  bool Failed() const { return aborted_ || status_ >= 400; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
      *object = static_cast<IBindStatusCallback*>(this);
    } else if (IsEqualIID(riid, IID_IHttpNegotiate)) {
      *object = static_cast<IHttpNegotiate*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }

  // IBindStatusCallback
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG status,
                                       LPCWSTR) override {
    const bool data = status == BINDSTATUS_BEGINDOWNLOADDATA ||
                      status == BINDSTATUS_DOWNLOADINGDATA ||
                      status == BINDSTATUS_ENDDOWNLOADDATA;
    if (job_->state == DownloadJob::kAbandoned || Passed(job_->deadline) ||
        (data && (progress > kMaxDownloadBytes || progressMax > kMaxDownloadBytes))) {
      aborted_ = true;
      return E_ABORT;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO*) override {
    *flags = BINDF_GETNEWESTVERSION;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  // IHttpNegotiate
  HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD,
                                                 LPWSTR* additionalHeaders) override {
    if (additionalHeaders != nullptr) *additionalHeaders = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR, LPCWSTR,
                                       LPWSTR* additionalHeaders) override {
    if (additionalHeaders != nullptr) *additionalHeaders = nullptr;
    status_ = status;
    return S_OK;
  }

 private:
  virtual ~BoundedDownload() = default;

  LONG refs_ = 1;
  std::shared_ptr<DownloadJob> job_;
  DWORD status_ = 0;
  bool aborted_ = false;
};

// URLDownloadToCacheFileA, with its DLL loaded from the system folder on the
// first download instead of at start-up (it brings the Internet libraries in);
// E_NOTIMPL when it cannot be had.
HRESULT DownloadToCacheFile(const char* address, char* buffer, DWORD size, DWORD flags,
                            IBindStatusCallback* callback) {
  using Fn = HRESULT(WINAPI*)(LPUNKNOWN, LPCSTR, LPSTR, DWORD, DWORD, LPBINDSTATUSCALLBACK);
  static const Fn fn = []() -> Fn {
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    HMODULE module = LoadLibraryA((std::string(folder, n) + "\\urlmon.dll").c_str());
    FARPROC proc = module ? GetProcAddress(module, "URLDownloadToCacheFileA") : nullptr;
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
  }();
  return fn ? fn(nullptr, address, buffer, size, flags, callback) : E_NOTIMPL;
}

bool WithinSizeBound(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return true;  // judged later
  return data.nFileSizeHigh == 0 && data.nFileSizeLow <= kMaxDownloadBytes;
}

// The download thread: a blocking download into the Internet cache. It touches
// nothing but its job, so it may outlive the wait, the check and even the
// program's static data.
DWORD WINAPI DownloadThread(void* parameter) {
  std::unique_ptr<std::shared_ptr<DownloadJob>> owner(
      static_cast<std::shared_ptr<DownloadJob>*>(parameter));
  const std::shared_ptr<DownloadJob> job = *owner;
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char buffer[MAX_PATH] = {0};
  BoundedDownload* watch = new BoundedDownload(job);
  const HRESULT hr = DownloadToCacheFile(job->address.c_str(), buffer, MAX_PATH,
                                         BINDF_GETNEWESTVERSION, watch);
  bool ok = hr == S_OK && !watch->Failed();
  watch->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  buffer[MAX_PATH - 1] = '\0';
  if (ok && !WithinSizeBound(buffer)) ok = false;
  // A copy that nobody is going to read is not left behind.
  if (!ok && buffer[0] != '\0') DeleteFileA(buffer);
  job->ok = ok;
  job->localPath = ok ? buffer : "";
  if (InterlockedCompareExchange(&job->state, DownloadJob::kFinished, DownloadJob::kRunning) ==
          DownloadJob::kAbandoned &&
      ok) {
    DeleteFileA(buffer);
  }
  return 0;
}

// Waits for the handle until the timeout, answering messages that other threads
// send meanwhile (as a download on this thread would) but leaving posted ones
// queued. True when the handle was signalled.
bool WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    const DWORD left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
    const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1 || left == 0) return false;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// One download into the Internet cache, given up at the check's deadline; the
// cache file's path on success.
bool DownloadToCache(const std::string& address, std::string* localPath) {
  const DWORD remaining = RemainingMs();
  if (remaining == 0) return false;
  const auto job = std::make_shared<DownloadJob>(address, g_deadline);
  auto* parameter = new std::shared_ptr<DownloadJob>(job);
  HANDLE thread = CreateThread(nullptr, 0, DownloadThread, parameter, 0, nullptr);
  if (thread == nullptr) {
    delete parameter;
    return false;
  }
  const bool ended = WaitAnsweringSentMessages(thread, remaining);
  CloseHandle(thread);
  if (!ended && InterlockedCompareExchange(&job->state, DownloadJob::kAbandoned,
                                           DownloadJob::kRunning) == DownloadJob::kRunning) {
    return false;  // the thread deletes whatever it still downloads
  }
  if (job->ok) *localPath = job->localPath;
  return job->ok;
}

std::string RedirectNote(const std::string& finalAddress, const std::string& address) {
  return finalAddress != address ? " (originally " + address + " before redirect)" : "";
}

}  // namespace

void KV_SetUpdateCheckTimeLimit(unsigned milliseconds) {
  g_timeLimitMs = milliseconds != 0 ? milliseconds : kDefaultTimeLimitMs;
}

int KV_DownloadVersionFile(std::string name, std::string address, std::string* finalAddress,
                           std::string* message, std::string* localPath) {
  const CheckDeadline deadline;
  int count = 0;
  *finalAddress = address;
  for (;;) {
    *localPath = "";
    DownloadToCache(*finalAddress, localPath);
    std::string override;
    KV_GetRemoteOverrideVersionFile(*localPath, &override);
    // A downloaded file may send us on to web addresses only.
    if (localPath->empty() || override.empty() || override == *finalAddress ||
        !KV_IsWebAddress(override)) {
      break;
    }
    KV_DeleteFile(*localPath);  // read: it only sent us on
    *finalAddress = override;
    if (++count > 10) {
      *message = "Too many redirect Overrides for " + name + " found in " + *finalAddress +
                 RedirectNote(*finalAddress, address);
      return -1;
    }
  }
  if (localPath->empty() || !KV_FileExists(localPath->c_str())) {
    *message = "Could not download internet version file for " + name + " at " + *finalAddress +
               RedirectNote(*finalAddress, address);
    return -1;
  }
  return 1;
}

int KV_DownloadFileContents(std::string name, std::string address, std::string* finalAddress,
                            std::string* message, std::string* contents, int maximum,
                            bool deleteAfter) {
  const CheckDeadline deadline;
  std::string localPath;
  if (KV_DownloadVersionFile(name, address, finalAddress, message, &localPath) == -1) return -1;
  FILE* file = std::fopen(localPath.c_str(), "rb");
  if (file == nullptr) {
    *message = "ERROR: could not open downloaded file for " + name + " (from " + address +
               ") contents from " + localPath;
    return -1;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    *message = "ERROR: could not read the size of downloaded file for " + name + " (from " +
               address + ") from " + localPath;
    if (deleteAfter) KV_DeleteFile(localPath);
    return -1;
  }
  if (size > maximum) size = maximum < 0 ? 0 : maximum;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (buffer == nullptr) {
    std::fclose(file);
    *message = "ERROR: failed to allocate enough memory to load file contents for " + name +
               " (from " + address + ") from " + localPath;
    if (deleteAfter) KV_DeleteFile(localPath);
    return -1;
  }
  // The text ends at the bytes actually read (and at the first zero byte).
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
  buffer[read] = '\0';
  *contents = buffer;
  std::free(buffer);
  std::fclose(file);
  if (deleteAfter) KV_DeleteFile(localPath);
  return 1;
}

int KV_WebCheckVersion(std::string name, std::string address, std::string installedVersion,
                       std::string* webPage, std::string* /*altWebPage*/, std::string* message,
                       std::string* remoteVersion, std::string* whatsNewRaw,
                       std::string* whatsNew) {
  const CheckDeadline deadline;
  std::string finalAddress;
  std::string localPath;
  std::string whatsNewName;
  if (KV_DownloadVersionFile(name, address, &finalAddress, message, &localPath) == -1) return -1;
  KV_GetRemoteProgramVersion(localPath, remoteVersion);
  KV_GetRemoteWhatsNewFile(localPath, &whatsNewName);
  std::string page;
  KV_GetRemoteOverrideWebPage(localPath, &page);
  KV_DeleteFile(localPath);  // everything needed is read
  if (remoteVersion->empty()) {
    *message = "Remote version information for " + name + " not found in " + finalAddress +
               RedirectNote(finalAddress, address);
    return -1;
  }
  // The dialog opens this page with the shell: web pages only.
  if (!page.empty() && KV_IsWebAddress(page)) *webPage = page;
  const int r = KV_CompareVersions(name, installedVersion, *remoteVersion, message);
  if (r == 1) {
    std::string scratch;
    KV_GetWhatsNew(name, finalAddress, whatsNewName, &scratch, whatsNewRaw, whatsNew,
                   installedVersion, *remoteVersion);
  }
  return r;
}

int KV_GetWhatsNew(std::string name, std::string address, std::string whatsNewValue,
                   std::string* message, std::string* rawText, std::string* whatsNew,
                   std::string installed, std::string published) {
  if (KV_DownloadWhatsNew(name, address, whatsNewValue, message, rawText) == -1) return -1;
  return KV_ExtractWhatsNewSection(rawText, installed, published, whatsNew);
}

int KV_DownloadWhatsNew(std::string name, std::string address, std::string whatsNewValue,
                        std::string* message, std::string* rawText) {
  const std::string folder = KV_ParentFolder(address);
  std::string chosen = folder + "/whatsnew.txt";
  if (!whatsNewValue.empty()) {
    if (whatsNewValue == "none") return -1;
    if (whatsNewValue.find("://") == std::string::npos) {
      chosen = folder + "/" + whatsNewValue;
    } else if (KV_IsWebAddress(whatsNewValue)) {
      chosen = whatsNewValue;
    } else {
      return -1;  // a downloaded file may name web addresses only
    }
  }
  std::string scratchFinal;
  return KV_DownloadFileContents(name, chosen, &scratchFinal, message, rawText, 999999, true);
}
