// Downloads of the version and what's-new files and the web version check.
#include "update/Zezariv_ezudevaduda.h"

#include <windows.h>
#include <urlmon.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

const unsigned kDefaultTimeLimitMs = 30000;
unsigned g_timeLimitMs = kDefaultTimeLimitMs;

// Watches one download: aborts it when it runs past the time limit (a redirect
// loop or an endless body must not freeze the program) and keeps the HTTP
// status, since an error page arrives as a successful download.
class BoundedDownload : public IBindStatusCallback, public IHttpNegotiate {
 public:
  explicit BoundedDownload(unsigned limitMs) : start_(GetTickCount()), limitMs_(limitMs) {}

  bool Failed() const { return timedOut_ || status_ >= 400; }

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
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override {
    if (GetTickCount() - start_ > limitMs_) {
      timedOut_ = true;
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
  DWORD start_;
  DWORD limitMs_;
  DWORD status_ = 0;
  bool timedOut_ = false;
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

// One blocking download into the Internet cache; the cache file's path on success.
bool DownloadToCache(const std::string& address, std::string* localPath) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char buffer[MAX_PATH] = {0};
  BoundedDownload* watch = new BoundedDownload(g_timeLimitMs);
  const HRESULT hr = DownloadToCacheFile(address.c_str(), buffer, MAX_PATH,
                                         BINDF_GETNEWESTVERSION, watch);
  const bool ok = hr == S_OK && !watch->Failed();
  watch->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  buffer[MAX_PATH - 1] = '\0';
  if (ok) *localPath = buffer;
  return ok;
}

std::string RedirectNote(const std::string& finalAddress, const std::string& address) {
  return finalAddress != address ? " (originally " + address + " before redirect)" : "";
}

}  // namespace

void KV_SetDownloadTimeLimit(unsigned milliseconds) {
  g_timeLimitMs = milliseconds != 0 ? milliseconds : kDefaultTimeLimitMs;
}

int KV_DownloadVersionFile(std::string name, std::string address, std::string* finalAddress,
                           std::string* message, std::string* localPath) {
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
  std::string finalAddress;
  std::string localPath;
  std::string whatsNewName;
  if (KV_DownloadVersionFile(name, address, &finalAddress, message, &localPath) == -1) return -1;
  KV_GetRemoteProgramVersion(localPath, remoteVersion);
  KV_GetRemoteWhatsNewFile(localPath, &whatsNewName);
  if (remoteVersion->empty()) {
    *message = "Remote version information for " + name + " not found in " + finalAddress +
               RedirectNote(finalAddress, address);
    return -1;
  }
  std::string page;
  KV_GetRemoteOverrideWebPage(localPath, &page);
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
