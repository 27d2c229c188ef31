// A small HTTP/1.0 server on 127.0.0.1 (port chosen by the system) for tests that
// download: each connection is answered in a thread of its own, so a stalled or
// slow answer holds up nobody else. Unknown paths get 404. It counts requests,
// connections still open and body bytes sent, by path. The bodies of the endless,
// trickling and stalled answers repeat BodyMarker(), which names this server alone,
// so that a file holding them can be found on disk. Header only; needs ws2_32.
// Include it before <windows.h> (winsock2.h must come first).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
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
    // What names this server comes first, so that a few bytes of a body name it too.
    marker_ = std::to_string(GetTickCount()) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(port_) + " loopback body\n";
    thread_ = std::thread([this] { Run(); });
  }
  // Ends every answer still running (a stalled client then sees the connection close).
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    for (Client& c : clients_) c.thread.join();
    closesocket(listener_);
    WSACleanup();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // A whole answer, sent after `delayMs`.
  void Serve(const std::string& path, const std::string& body, int status = 200,
             unsigned delayMs = 0) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.delayMs = delayMs;
    Set(path, reply);
  }
  // A body that never ends (in chunks), sent as fast as the client takes it.
  void ServeEndless(const std::string& path) { Set(path, Kind(kEndless)); }
  // Reads the request and never answers (until the client closes the connection).
  void ServeStalled(const std::string& path) { Set(path, Kind(kStalled)); }
  // Headers that promise a long body, the first bytes of it, and then nothing.
  void ServeStalledAfterHeaders(const std::string& path) { Set(path, Kind(kStalledBody)); }
  // Reads the request and resets the connection; with `afterHeaders`, once it has
  // sent the headers and the first bytes of a long body.
  void ServeReset(const std::string& path, bool afterHeaders = false) {
    Reply reply = Kind(kReset);
    reply.status = afterHeaders ? 200 : 0;
    Set(path, reply);
  }
  // A redirect (302) to `location`, sent after `delayMs`.
  void ServeRedirect(const std::string& path, const std::string& location, unsigned delayMs = 0) {
    Reply reply;
    reply.status = 302;
    reply.location = location;
    reply.delayMs = delayMs;
    Set(path, reply);
  }
  // Headers that promise a long body, and then the body one byte every `periodMs`.
  void ServeTrickle(const std::string& path, unsigned periodMs) { SetTrickle(path, kTrickle, periodMs); }
  // The status line and a header line that never ends, one byte every `periodMs`.
  void ServeHeaderTrickle(const std::string& path, unsigned periodMs) {
    SetTrickle(path, kHeaderTrickle, periodMs);
  }
  // The status line and a header line that never ends, sent as fast as the client
  // takes it.
  void ServeEndlessHeader(const std::string& path) { Set(path, Kind(kEndlessHeader)); }
  // Headers of a chunked body whose first chunk-size line never ends: one more "0"
  // every `periodMs`.
  void ServeChunkSizeTrickle(const std::string& path, unsigned periodMs) {
    SetTrickle(path, kChunkSizeTrickle, periodMs);
  }
  // An answer written by hand (status line, headers, body, as they go on the
  // wire), sent in `pieces` with a pause of `pauseMs` between two; then the
  // connection is closed in good order, whether the answer was whole or not.
  void ServeRaw(const std::string& path, const std::vector<std::string>& pieces,
                unsigned pauseMs = 0) {
    Reply reply = Kind(kRaw);
    reply.pieces = pieces;
    reply.delayMs = pauseMs;
    Set(path, reply);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // GetTickCount() when the last request for the path arrived (0: none yet).
  DWORD LastHitTick(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lastHit_.find(path);
    return it == lastHit_.end() ? 0 : it->second;
  }
  int Hits(const std::string& path) const { return Count(hits_, path); }
  // Connections for the path that the server still holds open.
  int OpenConnections(const std::string& path) const { return Count(open_, path); }
  // Connections of every path still open, those whose request is not read yet too.
  int OpenConnections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = unread_;
    for (const auto& entry : open_) n += entry.second;
    return n;
  }
  // Body bytes sent for the path, over all its requests.
  long long BytesSent(const std::string& path) const { return Count(sent_, path); }
  const std::string& BodyMarker() const { return marker_; }

 private:
  enum Mode { kWhole, kEndless, kStalled, kStalledBody, kTrickle, kHeaderTrickle, kEndlessHeader,
              kChunkSizeTrickle, kReset, kRaw };
  struct Reply {
    Mode mode = kWhole;
    int status = 200;
    std::string body;
    std::string location;
    unsigned delayMs = 0;
    std::vector<std::string> pieces;  // kRaw
  };
  static Reply Kind(Mode mode) {
    Reply reply;
    reply.mode = mode;
    return reply;
  }
  void SetTrickle(const std::string& path, Mode mode, unsigned periodMs) {
    Reply reply = Kind(mode);
    reply.delayMs = periodMs;
    Set(path, reply);
  }
  void Set(const std::string& path, const Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = reply;
  }

  template <class T>
  T Count(const std::map<std::string, T>& counts, const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts.find(path);
    return it == counts.end() ? 0 : it->second;
  }

  void Run() {
    while (!stop_) {
      ReapClients();
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener_, &readable);
      timeval wait{0, 50000};
      if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++unread_;
      }
      auto done = std::make_shared<std::atomic<bool>>(false);
      clients_.push_back({std::thread([this, client, done] {
                            std::string path;
                            const bool reset = Answer(client, &path);
                            if (!reset) shutdown(client, SD_SEND);
                            closesocket(client);
                            {
                              std::lock_guard<std::mutex> lock(mutex_);
                              --open_[path];  // Answer names every connection's path
                            }
                            *done = true;
                          }),
                          done});
    }
  }

  // Joins the threads of answers that have ended, so that a long run of
  // connections leaves no thread behind.
  void ReapClients() {
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (*it->done) {
        it->thread.join();
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Waits up to `ms`, in small steps so that the server's end is never held up.
  bool Pause(unsigned ms) {
    const DWORD start = GetTickCount();
    while (!stop_ && GetTickCount() - start < ms) Sleep(10);
    return !stop_;
  }

  // Waits up to `ms`; false when the client closed the connection meanwhile (or
  // the server ends).
  bool PauseUnlessClosed(SOCKET client, unsigned ms) {
    const DWORD start = GetTickCount();
    char byte;
    while (!stop_) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= ms) return true;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(client, &readable);
      timeval wait{0, static_cast<long>(std::min<DWORD>(ms - elapsed, 50) * 1000)};
      const int r = select(0, &readable, nullptr, nullptr, &wait);
      if (r < 0 || (r > 0 && recv(client, &byte, 1, 0) <= 0)) return false;
    }
    return false;
  }

  // Waits until the client closes the connection (or the server ends).
  void WaitForClose(SOCKET client) { PauseUnlessClosed(client, INFINITE); }

  // The body stream of the endless, trickling and stalled answers from `offset` on.
  std::string BodyBytes(size_t offset, size_t count) const {
    std::string bytes;
    bytes.reserve(count);
    while (bytes.size() < count) bytes += marker_[(offset + bytes.size()) % marker_.size()];
    return bytes;
  }

  // Answers one request; *path is the path asked for, set as soon as it is read.
  // True when the connection was reset (nothing more may be done with it).
  bool Answer(SOCKET client, std::string* requestPath) {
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
    const std::string path =
        second == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      *requestPath = path.empty() ? "?" : path;
      --unread_;
      ++open_[*requestPath];
      ++hits_[path];
      lastHit_[path] = GetTickCount();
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
    long long bodySent = 0;
    auto sendBody = [&](size_t count) {
      if (!sendAll(BodyBytes(static_cast<size_t>(bodySent), count))) return false;
      bodySent += static_cast<long long>(count);
      std::lock_guard<std::mutex> lock(mutex_);
      sent_[path] += static_cast<long long>(count);
      return true;
    };
    const std::string longHead =
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000\r\n"
        "Connection: close\r\n\r\n";
    const std::string chunkedHead =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n"
        "Connection: close\r\n\r\n";
    switch (reply.mode) {
      case kStalled:
        WaitForClose(client);
        return false;
      case kStalledBody:
        if (sendAll(longHead) && sendBody(100)) WaitForClose(client);
        return false;
      case kReset: {
        if (reply.status == 200 && sendAll(longHead) && sendBody(100)) Pause(200);
        linger hard{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                   sizeof hard);
        return true;
      }
      case kEndless:  // chunked, as a page made on the fly comes
        if (!sendAll(chunkedHead)) return false;
        while (!stop_ && sendAll("10000\r\n") && sendBody(0x10000) && sendAll("\r\n")) Sleep(1);
        return false;
      case kEndlessHeader: {
        const std::string more(0x10000, 'a');
        if (!sendAll("HTTP/1.1 200 OK\r\nX-Endless: ")) return false;
        while (!stop_ && sendAll(more)) {
        }
        return false;
      }
      case kTrickle:
      case kHeaderTrickle:
      case kChunkSizeTrickle: {
        const std::string head =
            reply.mode == kTrickle         ? longHead
            : reply.mode == kHeaderTrickle ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Trickle: "
                                           : chunkedHead;
        if (!sendAll(head)) return false;
        while (PauseUnlessClosed(client, reply.delayMs) &&
               (reply.mode == kTrickle ? sendBody(1) : sendAll(reply.mode == kHeaderTrickle ? "a" : "0"))) {
        }
        return false;
      }
      case kRaw:
        for (size_t i = 0; i < reply.pieces.size(); ++i) {
          if ((i > 0 && !PauseUnlessClosed(client, reply.delayMs)) || !sendAll(reply.pieces[i])) {
            return false;
          }
        }
        return false;
      case kWhole:
        break;
    }
    if (reply.delayMs != 0 && !Pause(reply.delayMs)) return false;
    const char* reason = reply.status == 200   ? "OK"
                         : reply.status == 302 ? "Found"
                         : reply.status == 404 ? "Not Found"
                                               : "Error";
    const std::string location =
        reply.location.empty() ? "" : "\r\nLocation: " + reply.location;
    sendAll("HTTP/1.0 " + std::to_string(reply.status) + " " + reason + location +
            "\r\nContent-Type: text/plain\r\nContent-Length: " +
            std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
    return false;
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::string marker_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
  std::map<std::string, int> open_;
  std::map<std::string, long long> sent_;
  int unread_ = 0;  // connections accepted whose request is not read yet
  std::map<std::string, DWORD> lastHit_;
  std::thread thread_;
  struct Client {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Client> clients_;  // touched by the accepting thread only, then joined
};
