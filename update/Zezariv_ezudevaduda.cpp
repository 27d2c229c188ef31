// Downloads of the version and what's-new files and the web version check.
#include "update/Zezariv_ezudevaduda.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "kvutils/Kvutils_mini.h"
#include "kvutils/Kvutils_win.h"
#include "kvutils/Kvutils_win_mini.h"
#include "kvutils/Kvutils_winvsbcb.h"

namespace {

const unsigned kDefaultTimeLimitMs = 30000;
unsigned g_timeLimitMs = kDefaultTimeLimitMs;

// Only a runaway answer (an endless body) is given up on its size: every caller
// cuts what it reads at its own maximum, far below this.
const size_t kRunawayBytes = 16 * 1024 * 1024;
// HTTP redirects followed within one download.
const int kMaxRedirects = 10;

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

DWORD MsUntil(DWORD deadline) {
  const LONG left = static_cast<LONG>(deadline - GetTickCount());
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

DWORD RemainingMs() { return MsUntil(g_deadline); }

// WinHTTP comes in with the first download, not at start-up.
struct WinHttp {
  decltype(&WinHttpOpen) Open;
  decltype(&WinHttpConnect) Connect;
  decltype(&WinHttpOpenRequest) OpenRequest;
  decltype(&WinHttpSetOption) SetOption;
  decltype(&WinHttpSetTimeouts) SetTimeouts;
  decltype(&WinHttpSetStatusCallback) SetStatusCallback;
  decltype(&WinHttpSendRequest) SendRequest;
  decltype(&WinHttpReceiveResponse) ReceiveResponse;
  decltype(&WinHttpQueryHeaders) QueryHeaders;
  decltype(&WinHttpReadData) ReadData;
  decltype(&WinHttpCloseHandle) CloseHandle;
  decltype(&WinHttpCrackUrl) CrackUrl;
  decltype(&WinHttpGetIEProxyConfigForCurrentUser) GetIEProxyConfig;
  bool loaded;
};

const WinHttp& Http() {
  static const WinHttp api = [] {
    WinHttp a;
    bool all = true;
    const auto load = [&all](auto& fn, const char* name) {
      fn = KV_SystemFn<std::remove_reference_t<decltype(fn)>>("winhttp.dll", name);
      all = all && fn != nullptr;
    };
    load(a.Open, "WinHttpOpen");
    load(a.Connect, "WinHttpConnect");
    load(a.OpenRequest, "WinHttpOpenRequest");
    load(a.SetOption, "WinHttpSetOption");
    load(a.SetTimeouts, "WinHttpSetTimeouts");
    load(a.SetStatusCallback, "WinHttpSetStatusCallback");
    load(a.SendRequest, "WinHttpSendRequest");
    load(a.ReceiveResponse, "WinHttpReceiveResponse");
    load(a.QueryHeaders, "WinHttpQueryHeaders");
    load(a.ReadData, "WinHttpReadData");
    load(a.CloseHandle, "WinHttpCloseHandle");
    load(a.CrackUrl, "WinHttpCrackUrl");
    load(a.GetIEProxyConfig, "WinHttpGetIEProxyConfigForCurrentUser");
    a.loaded = all;
    return a;
  }();
  return api;
}

// One WinHTTP handle, closed when it goes.
class HttpHandle {
 public:
  explicit HttpHandle(HINTERNET handle) : handle_(handle) {}
  ~HttpHandle() {
    if (handle_ != nullptr) Http().CloseHandle(handle_);
  }
  HttpHandle(const HttpHandle&) = delete;
  HttpHandle& operator=(const HttpHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// Names the worker, so that it can be told apart in the process's thread list.
void NameThisThread() {
  using Fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const Fn fn = KV_SystemFn<Fn>("kernel32.dll", "SetThreadDescription");
  if (fn != nullptr) fn(GetCurrentThread(), L"Orvane download");
}

// One download, shared by the worker that runs it and the GUI thread that waits
// for it. The GUI thread may give up and return; the worker then cuts its request
// and ends with nothing but this block, which it co-owns.
struct DownloadJob {
  DownloadJob(std::string a, DWORD d) : address(std::move(a)), deadline(d) {}
  ~DownloadJob() {
    if (giveUp != nullptr) CloseHandle(giveUp);
  }
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;
  const std::string address;
  const DWORD deadline;
  std::atomic<bool> givenUp{false};
  // Set with givenUp, so that a worker waiting for its request wakes at once.
  const HANDLE giveUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool Over() const { return givenUp || MsUntil(deadline) == 0; }
  // Written by the worker; read by the GUI thread once the worker has ended.
  bool ok = false;
  std::string body;
};

// The session (asynchronous: see AsyncRequest), with the user's proxy: the system's
// automatic proxy where it has one (Windows 8.1 and later), else the proxy that
// Internet Explorer's options name, else WinHTTP's own setting.
HINTERNET OpenSession() {
  const WinHttp& http = Http();
  const wchar_t kAgent[] = L"Orvane update check";
  HINTERNET session = http.Open(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (session != nullptr) return session;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie = {};
  if (http.GetIEProxyConfig(&ie) && ie.lpszProxy != nullptr) {
    session = http.Open(kAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, ie.lpszProxy,
                        ie.lpszProxyBypass != nullptr ? ie.lpszProxyBypass : WINHTTP_NO_PROXY_BYPASS,
                        WINHTTP_FLAG_ASYNC);
  }
  for (LPWSTR text : {ie.lpszAutoConfigUrl, ie.lpszProxy, ie.lpszProxyBypass}) {
    if (text != nullptr) GlobalFree(text);
  }
  if (session == nullptr) {
    session = http.Open(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                        WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  }
  return session;
}

// How WinHTTP's callback tells the worker that its request's operation ended.
struct RequestEvents {
  RequestEvents() = default;
  ~RequestEvents() {
    for (HANDLE event : {completed, closed}) {
      if (event != nullptr) CloseHandle(event);
    }
  }
  RequestEvents(const RequestEvents&) = delete;
  RequestEvents& operator=(const RequestEvents&) = delete;
  const HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the last callback came
  DWORD status = 0;  // how the operation ended: a WINHTTP_CALLBACK_STATUS_ value
  DWORD count = 0;   // bytes read
  // A receive found the connection closed by the server (it gave no bytes).
  std::atomic<bool> serverClosed{false};
};

void CALLBACK OnRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                              DWORD length) {
  auto* events = reinterpret_cast<RequestEvents*>(context);
  if (events == nullptr) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      SetEvent(events->closed);  // the worker may let the events go from here on
      return;
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
      if (info != nullptr && length >= sizeof(DWORD) && *static_cast<const DWORD*>(info) == 0) {
        events->serverClosed = true;
      }
      return;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      events->count = length;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      break;
    default:
      return;
  }
  events->status = status;
  SetEvent(events->completed);
}

// One request, made asynchronously so that the worker can cut it: the worker
// alone calls it, and waits for each operation no longer than the deadline or
// the give-up. A synchronous call cannot be cut: closing its handle from another
// thread leaves a pending receive running under Wine, and reusing the handle's
// number would let the worker's next call reach another request.
class AsyncRequest {
 public:
  AsyncRequest(HINTERNET handle, DownloadJob& job) : handle_(handle), job_(job) {
    if (handle_ == nullptr || events_.completed == nullptr || events_.closed == nullptr) return;
    const WinHttp& http = Http();
    DWORD_PTR context = this->context();
    const DWORD kNotices = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                           WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE;
    watched_ = http.SetOption(handle_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) &&
               http.SetStatusCallback(handle_, OnRequestStatus, kNotices, 0) !=
                   WINHTTP_INVALID_STATUS_CALLBACK;
  }
  // Closing the handle cuts an operation still running: Windows cancels it. Wine
  // ends a receive only at its time-out, which every byte that arrives restarts
  // (a trickle), and reads each new time-out when its next receive begins: the
  // shortest time-out first makes that receive the last.
  ~AsyncRequest() {
    if (handle_ == nullptr) return;
    const WinHttp& http = Http();
    if (pending_) http.SetTimeouts(handle_, 1, 1, 1, 1);
    http.CloseHandle(handle_);
    // The callback may come until the handle is gone, and so may the read into
    // the body: both end before the closing notice.
    if (watched_) WaitForSingleObject(events_.closed, INFINITE);
  }
  AsyncRequest(const AsyncRequest&) = delete;
  AsyncRequest& operator=(const AsyncRequest&) = delete;

  HINTERNET get() const { return handle_; }
  bool usable() const { return watched_; }
  DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(&events_); }
  // Waits for the operation that `started` began to end as `expected` (its byte
  // count to *count). False when it could not start or failed, or when the
  // deadline or the give-up came first: the request is then cut when it goes.
  bool Await(BOOL started, DWORD expected, DWORD* count = nullptr) {
    if (!started) return false;
    const HANDLE waits[2] = {events_.completed, job_.giveUp};
    if (WaitForMultipleObjects(2, waits, FALSE, MsUntil(job_.deadline)) != WAIT_OBJECT_0) {
      pending_ = true;
      return false;
    }
    if (events_.status != expected) return false;
    if (count != nullptr) *count = events_.count;
    return true;
  }
  // Whether a receive found the connection closed since the last call.
  bool TakeServerClosed() { return events_.serverClosed.exchange(false); }

 private:
  const HINTERNET handle_;
  DownloadJob& job_;
  RequestEvents events_;
  bool watched_ = false;
  bool pending_ = false;
};

// Time-outs that end every wait by the deadline, a pause within the body too
// (Wine reads a receive's time-out when the receive begins, so they are renewed
// before each read). False once the deadline has passed.
bool LimitWaits(HINTERNET request, const DownloadJob& job) {
  const DWORD left = MsUntil(job.deadline);
  const int wait = static_cast<int>(left);
  return left != 0 && Http().SetTimeouts(request, wait, wait, wait, wait);
}

// How an answer marks the end of its body.
struct Framing {
  enum Kind { kNone, kLength, kChunked } kind = kNone;
  unsigned long long length = 0;  // kLength: the Content-Length
};

// A response header's text: the first line of its name, or the one `index`
// lines further (a header may come more than once). False when there is none.
bool QueryHeader(HINTERNET request, DWORD info, std::wstring* text, DWORD index = 0) {
  const WinHttp& http = Http();
  DWORD size = 0;
  DWORD at = index;  // each call moves it on to the next line of the name
  http.QueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                    &at);
  if (size < sizeof(wchar_t) || size > 64 * 1024) return false;
  text->assign(size / sizeof(wchar_t), L'\0');
  at = index;
  if (!http.QueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, &(*text)[0], &size, &at)) {
    return false;
  }
  text->resize(size / sizeof(wchar_t));
  return true;
}

std::wstring TrimmedBlanks(const std::wstring& text) {
  const wchar_t kBlanks[] = L" \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return L"";
  return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// A Content-Length value: decimal digits (leading zeros and all) with blanks
// around them. One past the runaway bound stands for any longer one. False for
// anything else.
bool ContentLength(const std::wstring& value, unsigned long long* length) {
  const std::wstring digits = TrimmedBlanks(value);
  if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
  unsigned long long n = 0;
  for (const wchar_t digit : digits) {
    n = std::min<unsigned long long>(n * 10 + static_cast<unsigned>(digit - L'0'), kRunawayBytes + 1);
  }
  *length = n;
  return true;
}

// A chunked body, or one as long as its Content-Length says. A body of neither
// kind ends only when the server closes the connection, which a body cut short
// does as well. So does one whose end is told twice: Content-Length lines that
// differ, or a second Transfer-Encoding line (the codings add up, and any but
// the one chunked coding is one we did not ask for).
Framing BodyFraming(HINTERNET request) {
  Framing framing;
  std::wstring text;
  if (QueryHeader(request, WINHTTP_QUERY_TRANSFER_ENCODING, &text)) {
    std::wstring second;
    if (!QueryHeader(request, WINHTTP_QUERY_TRANSFER_ENCODING, &second, 1) &&
        CompareStringOrdinal(TrimmedBlanks(text).c_str(), -1, L"chunked", -1, TRUE) == CSTR_EQUAL) {
      framing.kind = Framing::kChunked;
    }
    return framing;
  }
  DWORD lines = 0;
  for (; QueryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH, &text, lines); ++lines) {
    unsigned long long length = 0;
    if (!ContentLength(text, &length) || (lines > 0 && length != framing.length)) return Framing();
    framing.length = length;
  }
  if (lines > 0) framing.kind = Framing::kLength;
  return framing;
}

// Reads the body into job.body, no further than the runaway bound; true when it
// arrived whole. Gives up once the deadline has passed or the check was given up.
bool ReadBody(AsyncRequest& request, DownloadJob& job) {
  const Framing framing = BodyFraming(request.get());
  if (framing.kind == Framing::kNone) return false;
  if (framing.kind == Framing::kLength && framing.length > kRunawayBytes) return false;
  const size_t kPiece = 64 * 1024;
  const WinHttp& http = Http();
  std::string& body = job.body;
  request.TakeServerClosed();  // only the body's receives count
  for (;;) {
    if (job.Over() || !LimitWaits(request.get(), job)) return false;
    // One byte past the bound tells a runaway body from one of exactly 16 MiB.
    const size_t had = body.size();
    const size_t want = std::min(kPiece, kRunawayBytes + 1 - had);
    if (had + want > body.capacity()) body.reserve(std::min(std::max(2 * had, had + want), kRunawayBytes + 1));
    body.resize(had + want);
    DWORD got = 0;
    if (!request.Await(http.ReadData(request.get(), &body[had], static_cast<DWORD>(want), nullptr),
                       WINHTTP_CALLBACK_STATUS_READ_COMPLETE, &got)) {
      return false;
    }
    body.resize(had + std::min<size_t>(got, want));
    if (got == 0) {
      // The library may end a body cut short as if it were whole: one shorter
      // than its Content-Length, and under Wine a chunked one too. A chunked
      // body is whole when its last chunk ended it, before any receive found
      // the connection closed (where the library itself tells a cut chunk, the
      // read has failed already).
      return framing.kind == Framing::kLength ? body.size() == framing.length
                                              : !request.TakeServerClosed();
    }
    if (body.size() > kRunawayBytes) return false;
  }
}

enum class Answer { kFailed, kBody, kRedirect };

// The address as it goes on the wire: without the blanks around it, and without
// its fragment, which belongs to the reader of the page and is never sent.
std::wstring WireAddress(const std::wstring& address) {
  const std::wstring trimmed = TrimmedBlanks(address);
  return trimmed.substr(0, trimmed.find(L'#'));
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET request of an http or https address, with time-outs that end it by the
// deadline. A redirect is not followed here: its target goes to *location. Only
// a 200 answer whose body arrived whole is a body.
Answer Request(HINTERNET session, const std::wstring& asked, DownloadJob& job,
               std::wstring* location) {
  const WinHttp& http = Http();
  const std::wstring address = WireAddress(asked);
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!http.CrackUrl(address.c_str(), 0, 0, &parts)) return Answer::kFailed;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return Answer::kFailed;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = L"/";
  const HttpHandle connection(http.Connect(session, host.c_str(), parts.nPort, 0));
  if (connection.get() == nullptr) return Answer::kFailed;
  AsyncRequest request(http.OpenRequest(connection.get(), L"GET", object.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0),
                       job);
  if (!request.usable()) return Answer::kFailed;
  // Redirects are ours to count and to stop; the connection closes with the request.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
  // Every wait ends by the deadline. Without the response time-out, a server that
  // never answers holds the request for good.
  DWORD left = MsUntil(job.deadline);
  if (!http.SetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) ||
      !LimitWaits(request.get(), job) ||
      !http.SetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left)) {
    return Answer::kFailed;
  }
  // The server sees no request once the check has given up.
  if (job.Over()) return Answer::kFailed;
  if (!request.Await(http.SendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                      WINHTTP_NO_REQUEST_DATA, 0, 0, request.context()),
                     WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) ||
      !request.Await(http.ReceiveResponse(request.get(), nullptr),
                     WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) {
    return Answer::kFailed;
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!http.QueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                         WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return Answer::kFailed;
  }
  if (IsRedirect(status)) {
    std::wstring target;
    if (!QueryHeader(request.get(), WINHTTP_QUERY_LOCATION, &target)) return Answer::kFailed;
    target = TrimmedBlanks(target);
    if (target.empty()) return Answer::kFailed;
    *location = KV_ResolveWebAddress(address, target);
    return Answer::kRedirect;
  }
  // An error page, an empty answer (204), a redirect of another kind, an interim
  // answer or a status line that is no status: none is the file asked for.
  if (status != 200) return Answer::kFailed;
  return ReadBody(request, job) ? Answer::kBody : Answer::kFailed;
}

// The worker's download: the address and up to ten redirects, each request
// asked only while the check still waits for it.
bool Fetch(DownloadJob& job) {
  if (!Http().loaded) return false;
  const HttpHandle session(OpenSession());
  if (session.get() == nullptr) return false;
  std::wstring address = KV_WideFromAnsi(job.address);
  for (int redirects = 0;; ++redirects) {
    std::wstring location;
    const Answer answer = Request(session.get(), address, job, &location);
    if (answer != Answer::kRedirect) return answer == Answer::kBody;
    if (redirects == kMaxRedirects) return false;
    address = location;
  }
}

DWORD WINAPI DownloadThread(void* parameter) {
  std::unique_ptr<std::shared_ptr<DownloadJob>> owner(
      static_cast<std::shared_ptr<DownloadJob>*>(parameter));
  DownloadJob& job = **owner;
  NameThisThread();
  // No exception may end the process from here: the download counts as failed.
  // Once given up, nobody reads the result, and the job goes with its last owner.
  try {
    job.ok = Fetch(job);
  } catch (...) {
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

// One download into memory on a worker, given up at the check's deadline or when
// the stop hook asks. The worker then cuts its request and ends; nothing it gets
// later reaches anyone.
bool Download(const std::string& address, std::string* body) {
  const DWORD remaining = RemainingMs();
  if (remaining == 0 || StopWanted()) return false;
  const auto job = std::make_shared<DownloadJob>(address, g_deadline);
  if (job->giveUp == nullptr) return false;
  auto* parameter = new std::shared_ptr<DownloadJob>(job);
  HANDLE thread = CreateThread(nullptr, 0, DownloadThread, parameter, 0, nullptr);
  if (thread == nullptr) {
    delete parameter;
    return false;
  }
  const bool ended = WaitAnsweringSentMessages(thread, remaining);
  CloseHandle(thread);
  if (!ended) {
    job->givenUp = true;
    SetEvent(job->giveUp);
    return false;
  }
  if (!job->ok) return false;
  body->swap(job->body);
  return true;
}

// Local copies of downloads handed to callers, each held open delete-on-close
// until the caller is done with it: the system removes a copy once its last
// handle goes, so none outlives the process, however it ends. GUI thread only.
struct HandedOutCopies {
  ~HandedOutCopies() {
    for (const auto& copy : files) CloseHandle(copy.second);
  }
  std::map<std::string, HANDLE> files;
};
HandedOutCopies g_handedOut;

// A new temporary file "orvXXXX.tmp", created open delete-on-close: there is no
// moment at which a process that ends leaves it behind. Others may read it (and
// delete it) only when they share deletion (KV_OpenForReading does).
HANDLE CreateLocalCopy(std::wstring* name) {
  wchar_t folder[MAX_PATH + 1] = {0};
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return INVALID_HANDLE_VALUE;
  // Named as the system names temporary files; the number is tried from a point
  // of our own, since the system's own numbering would create the file plainly.
  const UINT start = (GetTickCount() ^ GetCurrentProcessId()) & 0xFFFF;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    const UINT unique = (start + i) % 0xFFFF + 1;
    wchar_t path[MAX_PATH] = {0};
    if (!GetTempFileNameW(folder, L"orv", unique, path)) return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(path, GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *name = path;
      return file;
    }
    // Taken, or still going (a deleted file that someone holds open).
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      return INVALID_HANDLE_VALUE;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// Writes a downloaded body to a temporary file of ours, for callers that read
// the tags of a file.
bool WriteLocalCopy(const std::string& body, std::string* localPath) {
  std::wstring name;
  HANDLE file = CreateLocalCopy(&name);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  std::string path;
  if (!(body.empty() ||
        (WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr) &&
         written == body.size())) ||
      !KV_AnsiPathOf(name, path) || path.size() >= MAX_PATH) {
    CloseHandle(file);
    return false;
  }
  // A caller's own delete can free a name that we still hold.
  HANDLE& held = g_handedOut.files[path];
  if (held != nullptr) CloseHandle(held);
  held = file;
  *localPath = path;
  return true;
}

std::string RedirectNote(const std::string& finalAddress, const std::string& address) {
  return finalAddress != address ? " (originally " + address + " before redirect)" : "";
}

}  // namespace

void KV_DeleteDownloadedFile(const std::string& localPath) {
  const auto copy = g_handedOut.files.find(localPath);
  if (copy == g_handedOut.files.end()) return;
  CloseHandle(copy->second);
  g_handedOut.files.erase(copy);
}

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
    std::string body;
    if (Download(*finalAddress, &body)) WriteLocalCopy(body, localPath);
    std::string override;
    KV_GetRemoteOverrideVersionFile(*localPath, &override);
    // A downloaded file may send us on to web addresses only.
    if (localPath->empty() || override.empty() || override == *finalAddress ||
        !KV_IsWebAddress(override)) {
      break;
    }
    KV_DeleteDownloadedFile(*localPath);  // read: it only sent us on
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
  FILE* file = KV_OpenForReading(localPath);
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
    if (deleteAfter) KV_DeleteDownloadedFile(localPath);
    return -1;
  }
  if (size > maximum) size = maximum < 0 ? 0 : maximum;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (buffer == nullptr) {
    std::fclose(file);
    *message = "ERROR: failed to allocate enough memory to load file contents for " + name +
               " (from " + address + ") from " + localPath;
    if (deleteAfter) KV_DeleteDownloadedFile(localPath);
    return -1;
  }
  // The text ends at the bytes actually read (and at the first zero byte).
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
  buffer[read] = '\0';
  *contents = buffer;
  std::free(buffer);
  std::fclose(file);
  if (deleteAfter) KV_DeleteDownloadedFile(localPath);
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
  KV_DeleteDownloadedFile(localPath);  // everything needed is read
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
