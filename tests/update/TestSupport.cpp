#include "TestSupport.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>

#include "tests/support/WinTestTools.h"
#include "update/Kvutils_vmu.h"

namespace updtest {

// ---- Files -------------------------------------------------------------------

TempDir::TempDir() {
  char base[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, base);
  static int counter = 0;
  for (;;) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%sorvane-update-%lu-%d", base, GetCurrentProcessId(),
                  ++counter);
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      break;
    }
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  WriteFileBytes(path, bytes);
  return path;
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  bytes->clear();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes->append(buffer, n);
  std::fclose(in);
  return true;
}

bool WaitForFile(const std::string& path, unsigned deadlineMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (GetTickCount() - start > deadlineMs) return false;
    Sleep(20);
  }
}

std::string TestExeFolder() {
  char module[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, module, MAX_PATH - 1);
  std::string folder = module;
  folder.resize(folder.find_last_of('\\'));
  return folder;
}

// ---- Loopback HTTP server ------------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  int length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop_ = true;
  thread_.join();
  closesocket(listener_);
  WSACleanup();
}

void LoopbackHttpServer::Serve(const std::string& path, const std::string& body, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  Reply& reply = replies_[path];
  reply.status = status;
  reply.body = body;
  reply.endless = false;
}

void LoopbackHttpServer::ServeEndless(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path].endless = true;
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackHttpServer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void LoopbackHttpServer::Run() {
  while (!stop_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval wait{0, 50000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    Answer(client);
    shutdown(client, SD_SEND);
    closesocket(client);
  }
}

void LoopbackHttpServer::Answer(SOCKET client) {
  DWORD timeoutMs = 2000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof timeoutMs);
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof timeoutMs);
  std::string request;
  char buffer[2048];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, n);
  }
  // "GET /path HTTP/1.1"
  const size_t first = request.find(' ');
  const size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
  std::string path = second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[path];
    auto it = replies_.find(path);
    if (it != replies_.end()) {
      reply = it->second;
    } else {
      reply.status = 404;
      reply.body = "not found";
    }
  }
  auto sendAll = [client](const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const int n = send(client, data.data() + sent, static_cast<int>(data.size() - sent), 0);
      if (n <= 0) return false;
      sent += n;
    }
    return true;
  };
  if (reply.endless) {
    sendAll("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    const std::string chunk(4096, 'x');
    while (!stop_ && sendAll(chunk)) Sleep(5);
    return;
  }
  const char* reason = reply.status == 200 ? "OK" : reply.status == 404 ? "Not Found" : "Error";
  sendAll("HTTP/1.0 " + std::to_string(reply.status) + " " + reason +
          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reply.body.size()) +
          "\r\nConnection: close\r\n\r\n" + reply.body);
}

// ---- Dialog watcher ----------------------------------------------------------

namespace {

DialogSeen* g_seen = nullptr;
const std::function<void(HWND)>* g_work = nullptr;
bool g_busy = false;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[32] = {0};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

std::string ItemText(HWND dialog, int id) {
  char text[8192] = {0};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

bool ItemVisible(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CALLBACK WatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_busy || g_seen == nullptr || g_seen->shown) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  g_busy = true;
  DialogSeen& seen = *g_seen;
  seen.shown = true;
  char title[512] = {0};
  GetWindowTextA(dialog, title, sizeof title);
  seen.title = title;
  seen.message = ItemText(dialog, 1017);
  seen.body = ItemText(dialog, 1016);
  seen.label = ItemText(dialog, 1018);
  seen.webButton = ItemVisible(dialog, 1014);
  seen.updaterButton = ItemVisible(dialog, 1013);
  seen.doneButton = ItemVisible(dialog, 1015);
  seen.bodyVisible = ItemVisible(dialog, 1016);
  seen.style = GetWindowLongA(dialog, GWL_STYLE);
  seen.bodyStyle = GetWindowLongA(GetDlgItem(dialog, 1016), GWL_STYLE);
  if (g_work != nullptr && *g_work) {
    (*g_work)(dialog);
  } else {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1015)));
  }
  g_busy = false;
}

}  // namespace

DialogSeen RunWatchingDialog(const std::function<void()>& action,
                             const std::function<void(HWND)>& work) {
  DialogSeen seen;
  g_seen = &seen;
  g_work = &work;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, WatchTimer);
  action();
  KillTimer(nullptr, timer);
  g_seen = nullptr;
  g_work = nullptr;
  return seen;
}

// ---- Shell and message box recorder --------------------------------------------

std::vector<ShellRecorder::Call> ShellRecorder::calls;
std::vector<ShellRecorder::Box> ShellRecorder::boxes;
INT_PTR ShellRecorder::shellResult = 42;

namespace {

HINSTANCE RecordShell(HWND, const char* verb, const char* file, const char* parameters,
                      const char* directory, int show) {
  ShellRecorder::calls.push_back({verb ? verb : "", file ? file : "",
                                  parameters ? parameters : "", directory ? directory : "",
                                  show});
  return reinterpret_cast<HINSTANCE>(ShellRecorder::shellResult);
}

int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  ShellRecorder::boxes.push_back({text ? text : "", caption ? caption : "", type});
  return IDOK;
}

}  // namespace

ShellRecorder::ShellRecorder() {
  calls.clear();
  boxes.clear();
  shellResult = 42;
  KV_SetUpdateShellExecute(RecordShell);
  KV_SetUpdateMessageBox(RecordBox);
}

ShellRecorder::~ShellRecorder() {
  KV_SetUpdateShellExecute(nullptr);
  KV_SetUpdateMessageBox(nullptr);
}

}  // namespace updtest
