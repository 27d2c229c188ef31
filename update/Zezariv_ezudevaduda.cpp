// Downloads of the version and what's-new files and the web version check.
#include "update/Zezariv_ezudevaduda.h"

#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

const unsigned kDefaultTimeLimitMs = 30000;
unsigned g_timeLimitMs = kDefaultTimeLimitMs;

// Only a runaway answer (an endless or chunked body) is given up on its size:
// every caller cuts what it reads at its own maximum, far below this.
const ULONG kRunawayBytes = 16 * 1024 * 1024;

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

KV_UpdateCheckStopFn g_stopWanted = nullptr;

bool StopWanted() { return g_stopWanted != nullptr && g_stopWanted(); }

bool Passed(DWORD deadline) { return static_cast<LONG>(deadline - GetTickCount()) <= 0; }

DWORD RemainingMs() {
  const LONG left = static_cast<LONG>(g_deadline - GetTickCount());
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// The Internet libraries come in with the first download, not at start-up.
HRESULT DownloadToCacheFile(const char* address, char* buffer, DWORD size, DWORD flags,
                            IBindStatusCallback* callback) {
  using Fn = HRESULT(WINAPI*)(LPUNKNOWN, LPCSTR, LPSTR, DWORD, DWORD, LPBINDSTATUSCALLBACK);
  static const Fn fn = KV_SystemFn<Fn>("urlmon.dll", "URLDownloadToCacheFileA");
  return fn ? fn(nullptr, address, buffer, size, flags, callback) : E_NOTIMPL;
}

// Removes the Internet cache's entry for an address, file and all.
void DeleteCacheEntry(const std::string& address) {
  using Fn = BOOL(WINAPI*)(LPCSTR);
  static const Fn fn = KV_SystemFn<Fn>("wininet.dll", "DeleteUrlCacheEntryA");
  if (fn != nullptr) fn(address.c_str());
}

// The system's own connect, send and receive time-outs for every download of
// the process: a server that stops answering ends the download, and its
// worker, on its own, also after the check has given it up.
void SetSystemTimeouts(DWORD ms) {
  using Fn = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);
  static const Fn fn = KV_SystemFn<Fn>("wininet.dll", "InternetSetOptionA");
  static DWORD set = 0;
  if (fn == nullptr || ms == set) return;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    fn(nullptr, option, &ms, sizeof ms);
  }
  set = ms;
}

// Names the worker, so that it can be told apart in the process's thread list.
void NameThisThread() {
  using Fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const Fn fn = KV_SystemFn<Fn>("kernel32.dll", "SetThreadDescription");
  if (fn != nullptr) fn(GetCurrentThread(), L"Orvane download");
}

std::string Narrow(LPCWSTR text) {
  if (text == nullptr) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// What one download left in the Internet cache: the entries of its address and
// of every address it was redirected to, and the file the download wrote.
struct CacheTrace {
  std::vector<std::string> addresses;
  std::string file;
};

// Removes what a download left, by its addresses; a file the download wrote
// that no entry names any more (an unfinished one) goes too.
void RemoveFromCache(const CacheTrace& trace) {
  for (const std::string& address : trace.addresses) DeleteCacheEntry(address);
  if (!trace.file.empty()) DeleteFileA(trace.file.c_str());
}

// Addresses of downloads given up while they ran. The system may still finish
// such a download (and file it in the cache) after its worker has ended, so
// their entries are removed again whenever a later download starts. Each
// address once: checks given up again and again on one server add nothing.
// GUI thread only.
std::set<std::string>& Abandoned() {
  static std::set<std::string>* abandoned = new std::set<std::string>;
  return *abandoned;
}

// Successful downloads handed to a caller, by local path, until the caller is
// done with the file. GUI thread only.
std::map<std::string, CacheTrace>& HandedOut() {
  static std::map<std::string, CacheTrace>* handed = new std::map<std::string, CacheTrace>;
  return *handed;
}

bool IsHandedOut(const std::string& address) {
  for (const auto& download : HandedOut()) {
    for (const std::string& a : download.second.addresses) {
      if (a == address) return true;
    }
  }
  return false;
}

// GUI thread, when a download starts: a file still being read stays.
void RemoveAbandoned() {
  for (const std::string& address : Abandoned()) {
    if (!IsHandedOut(address)) DeleteCacheEntry(address);
  }
}

// One download, shared by the thread that runs it and the thread that waits for
// it. The waiter may give up at the deadline and return; the download thread
// then finishes on its own with nothing but this block, which it co-owns.
struct DownloadJob {
  DownloadJob(std::string a, DWORD d) : address(std::move(a)), deadline(d) {}
  const std::string address;
  const DWORD deadline;
  enum State { kRunning, kFinished, kAbandoned };
  std::atomic<int> state{kRunning};
  // The running binding, for the waiter that gives up; its own lock, held only
  // to take or drop the pointer, never while calling it.
  std::mutex bindingLock;
  IBinding* binding = nullptr;
  bool aborting = false;
  // Written by the download thread; read by the waiter after kFinished.
  bool ok = false;
  std::string localPath;
  CacheTrace trace;
};

// Watches one download: aborts it at its next callback past the deadline, when
// the waiter has given up, or past the runaway bound, and keeps the HTTP status,
// since an error page arrives as a successful download.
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
  // A binding that starts once the waiter has given up is refused; otherwise it is
  // kept for the waiter. One it replaces is released only while no abort uses it.
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override {
    if (binding == nullptr) return S_OK;
    std::lock_guard<std::mutex> lock(job_->bindingLock);
    if (job_->aborting || job_->state == DownloadJob::kAbandoned) {
      aborted_ = true;
      return E_ABORT;
    }
    binding->AddRef();
    if (job_->binding != nullptr) job_->binding->Release();
    job_->binding = binding;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG status,
                                       LPCWSTR text) override {
    try {
      if (status == BINDSTATUS_REDIRECTING) job_->trace.addresses.push_back(Narrow(text));
      if (status == BINDSTATUS_CACHEFILENAMEAVAILABLE) job_->trace.file = Narrow(text);
    } catch (...) {
      aborted_ = true;
      return E_ABORT;
    }
    const bool data = status == BINDSTATUS_BEGINDOWNLOADDATA ||
                      status == BINDSTATUS_DOWNLOADINGDATA ||
                      status == BINDSTATUS_ENDDOWNLOADDATA;
    if (job_->state == DownloadJob::kAbandoned || Passed(job_->deadline) ||
        (data && (progress > kRunawayBytes || progressMax > kRunawayBytes))) {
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

bool WithinSizeBound(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return true;  // judged later
  return data.nFileSizeHigh == 0 && data.nFileSizeLow <= kRunawayBytes;
}

// Ends the binding of a download that was given up and that no callback of its
// own would end (a server that accepts and never answers). The binding stays
// alive meanwhile: its download thread drops it only when no abort is running.
void AbortBinding(DownloadJob& job) {
  IBinding* binding = nullptr;
  {
    std::lock_guard<std::mutex> lock(job.bindingLock);
    binding = job.binding;
    job.aborting = binding != nullptr;
  }
  if (binding == nullptr) return;
  binding->Abort();
  std::lock_guard<std::mutex> lock(job.bindingLock);
  job.aborting = false;
}

// Drops the binding once no abort of the waiter uses it, dispatching this
// thread's messages meanwhile (the abort may need them, as the download did).
void DropBinding(DownloadJob& job) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(job.bindingLock);
      if (!job.aborting) {
        if (job.binding != nullptr) job.binding->Release();
        job.binding = nullptr;
        return;
      }
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// The body of the download thread: a blocking download into the Internet cache.
// Whatever does not go to the waiter is removed from the cache here, also when
// the waiter gave up long ago.
void RunDownload(DownloadJob& job, const std::shared_ptr<DownloadJob>& owner) {
  job.trace.addresses.push_back(job.address);
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char buffer[MAX_PATH] = {0};
  BoundedDownload* watch = new BoundedDownload(owner);
  const HRESULT hr = DownloadToCacheFile(job.address.c_str(), buffer, MAX_PATH,
                                         BINDF_GETNEWESTVERSION, watch);
  bool ok = hr == S_OK && !watch->Failed();
  watch->Release();
  DropBinding(job);
  if (SUCCEEDED(init)) CoUninitialize();
  buffer[MAX_PATH - 1] = '\0';
  if (ok && !WithinSizeBound(buffer)) ok = false;
  // The file handed out goes with its entry, not behind the cache's back.
  if (lstrcmpiA(job.trace.file.c_str(), buffer) == 0) job.trace.file.clear();
  if (!ok) RemoveFromCache(job.trace);
  job.ok = ok;
  job.localPath = ok ? buffer : "";
  int running = DownloadJob::kRunning;
  if (!job.state.compare_exchange_strong(running, DownloadJob::kFinished) && ok) {
    RemoveFromCache(job.trace);  // given up: nobody is going to read it
  }
}

DWORD WINAPI DownloadThread(void* parameter) {
  std::unique_ptr<std::shared_ptr<DownloadJob>> owner(
      static_cast<std::shared_ptr<DownloadJob>*>(parameter));
  DownloadJob& job = **owner;
  NameThisThread();
  // No exception may end the process from here: the download counts as failed.
  try {
    RunDownload(job, *owner);
  } catch (...) {
    job.ok = false;
    int running = DownloadJob::kRunning;
    job.state.compare_exchange_strong(running, DownloadJob::kFinished);
  }
  return 0;
}

// Waits for the handle until the timeout, answering messages that other threads
// send meanwhile (as a download on this thread would) but leaving posted ones
// queued. False when the handle was not signalled: the timeout passed, or the
// stop hook asked for the end meanwhile (a sent exit request is answered here; a
// posted one is for the hook to look for, every 50 ms).
bool WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) {
  const DWORD kStopPollMs = 50;
  const DWORD start = GetTickCount();
  for (;;) {
    if (StopWanted()) return false;
    const DWORD elapsed = GetTickCount() - start;
    const DWORD left = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
    const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left < kStopPollMs ? left : kStopPollMs,
                                              QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return true;
    if (r == WAIT_TIMEOUT) {
      if (left == 0) return false;
      continue;
    }
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// One download into the Internet cache, given up at the check's deadline; the
// cache file's path on success, which ForgetDownload removes again.
bool DownloadToCache(const std::string& address, std::string* localPath) {
  const DWORD remaining = RemainingMs();
  if (remaining == 0 || StopWanted()) return false;
  SetSystemTimeouts(g_timeLimitMs);
  RemoveAbandoned();
  const auto job = std::make_shared<DownloadJob>(address, g_deadline);
  auto* parameter = new std::shared_ptr<DownloadJob>(job);
  HANDLE thread = CreateThread(nullptr, 0, DownloadThread, parameter, 0, nullptr);
  if (thread == nullptr) {
    delete parameter;
    return false;
  }
  const bool ended = WaitAnsweringSentMessages(thread, remaining);
  CloseHandle(thread);
  int running = DownloadJob::kRunning;
  if (!ended && job->state.compare_exchange_strong(running, DownloadJob::kAbandoned)) {
    Abandoned().insert(address);
    AbortBinding(*job);
    return false;  // the thread removes whatever it still downloads
  }
  if (!job->ok) return false;
  HandedOut()[job->localPath] = job->trace;
  *localPath = job->localPath;
  return true;
}

// The caller is done with a downloaded file: its cache entries go.
void ForgetDownload(const std::string& localPath) {
  auto& handed = HandedOut();
  const auto it = handed.find(localPath);
  if (it == handed.end()) return;
  RemoveFromCache(it->second);
  handed.erase(it);
}

std::string RedirectNote(const std::string& finalAddress, const std::string& address) {
  return finalAddress != address ? " (originally " + address + " before redirect)" : "";
}

}  // namespace

void KV_SetUpdateCheckStop(KV_UpdateCheckStopFn fn) { g_stopWanted = fn; }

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
    ForgetDownload(*localPath);  // read: it only sent us on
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
    if (deleteAfter) ForgetDownload(localPath);
    return -1;
  }
  if (size > maximum) size = maximum < 0 ? 0 : maximum;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (buffer == nullptr) {
    std::fclose(file);
    *message = "ERROR: failed to allocate enough memory to load file contents for " + name +
               " (from " + address + ") from " + localPath;
    if (deleteAfter) ForgetDownload(localPath);
    return -1;
  }
  // The text ends at the bytes actually read (and at the first zero byte).
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
  buffer[read] = '\0';
  *contents = buffer;
  std::free(buffer);
  std::fclose(file);
  if (deleteAfter) ForgetDownload(localPath);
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
  ForgetDownload(localPath);  // everything needed is read
  if (remoteVersion->empty()) {
    *message = "Remote version information for " + name + " not found in " + finalAddress +
               RedirectNote(finalAddress, address);
    return -1;
  }
  // The dialog opens this page with the shell: plain web addresses only.
  if (!KV_WebAddressForShell(page).empty()) *webPage = page;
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
