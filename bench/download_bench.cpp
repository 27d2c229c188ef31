// What given-up and runaway update downloads cost, against hostile loopback servers:
//
//   download_bench [time limit ms]     default: 2000
//
// 1. Stalled checks: a server that accepts and never answers. One check; 30 more
//    one after the other, each given up at its deadline; then twice 30 at once,
//    each given up through the stop hook as soon as its request arrived. After
//    each step (and a wait of up to the time limit + 10 s for the downloads to end
//    on their own): the process's threads, private bytes, and the connections the
//    server still holds open; then again once the threads are back to what one
//    check left (idle threads of the system's HTTP library go after a while), or
//    the same wait has passed.
// 2. Endless body: one check against a body that never ends; the bytes the server
//    sent, how long the check took, and the bytes of it left on disk (profile and
//    temporary folder) after the check, after the wait, and after a later
//    successful check.
// 3. Resets: how long a download takes to fail when the server resets the
//    connection before the headers, after the headers and part of the body, and
//    when the port refuses the connection.
// 4. Slow servers: one check each against a server that never answers, stalls
//    after the headers, trickles a body, a header line or a chunk-size line (one
//    byte every 200 ms), or sends one header line without end; when the check
//    returned, when its download had ended and when the server saw the connection
//    closed (each waited for up to the time limit + 10 s).
#include "tests/support/LoopbackHttpServer.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/DownloadTraces.h"
#include "update/Zezariv_ezudevaduda.h"

namespace {

// The process's committed private memory (Wine reports it as the page-file use).
double PrivateMb() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage / 1048576.0;
}

// Waits until the server holds no connection, at most `ms`, then half a second
// for the threads that served them to go; the time until no connection was open.
DWORD WaitForNoConnections(const LoopbackHttpServer& server, DWORD ms) {
  const DWORD start = GetTickCount();
  traces::WaitUntil([&] { return server.OpenConnections() == 0; }, ms);
  const DWORD waited = GetTickCount() - start;
  Sleep(500);
  return waited;
}

double MbOnDisk(const std::string& marker) {
  unsigned long long bytes = 0;
  for (const traces::FoundFile& file : traces::FilesHolding(marker)) bytes += file.size;
  return bytes / 1048576.0;
}

// Milliseconds from `start` until `done` holds, at most `ms` (then -1).
long MsUntilDone(DWORD start, DWORD ms, const std::function<bool()>& done) {
  const DWORD elapsed = GetTickCount() - start;
  if (!traces::WaitUntil(done, elapsed < ms ? ms - elapsed : 0)) return -1;
  return static_cast<long>(GetTickCount() - start);
}

int Check(const std::string& address) {
  std::string final, message, local;
  const int r = KV_DownloadVersionFile("Orvane", address, &final, &message, &local);
  if (r == 1) KV_DeleteDownloadedFile(local);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned limit = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 2000;
  const DWORD settle = limit + 10000;
  KV_SetUpdateCheckTimeLimit(limit);
  std::printf("time limit %u ms; waits for downloads to end up to %lu ms\n\n", limit, settle);

  {
    LoopbackHttpServer server;
    server.ServeStalled("/stalled.txt");
    const int threadsBefore = traces::ProcessThreads();
    const double privateBefore = PrivateMb();
    std::printf("stalled checks   threads  private MB  open connections  waited ms\n");
    std::printf("    0            %7d  %10.2f  %16d\n", threadsBefore, privateBefore, 0);
    Check(server.Url("/stalled.txt"));
    DWORD waited = WaitForNoConnections(server, settle);
    const int threadsAfterOne = traces::ProcessThreads();
    std::printf("    1            %7d  %10.2f  %16d  %9lu\n", threadsAfterOne, PrivateMb(),
                server.OpenConnections(), waited);
    int checks = 1;
    auto report = [&](const char* when) {
      std::printf("  %3d %-10s %7d  %10.2f  %16d", checks, when, traces::ProcessThreads(),
                  PrivateMb(), server.OpenConnections());
    };
    // The system's HTTP library keeps idle threads for a while.
    auto reportIdle = [&] {
      const DWORD idleStart = GetTickCount();
      traces::WaitUntil([&] { return traces::ProcessThreads() <= threadsAfterOne; }, settle);
      report("idle");
      std::printf("  %9lu\n", GetTickCount() - idleStart);
    };
    // One after the other, each given up at its deadline.
    for (int i = 0; i < 30; ++i, ++checks) Check(server.Url("/stalled.txt"));
    waited = WaitForNoConnections(server, settle);
    report("in a row");
    std::printf("  %9lu\n", waited);
    reportIdle();
    // All at once: each given up as soon as its request has arrived.
    traces::StopWhenAsked stop(server, "/stalled.txt", 0);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 30; ++i) {
        stop.At(server.Hits("/stalled.txt") + 1);
        Check(server.Url("/stalled.txt"));
        ++checks;
      }
      report("at once");
      std::printf("\n");
      waited = WaitForNoConnections(server, settle);
      report("ended");
      std::printf("  %9lu\n", waited);
      reportIdle();
    }
    std::printf("\n");
  }

  {
    LoopbackHttpServer server;
    server.ServeEndless("/endless.txt");
    server.Serve("/ok.txt", "<Program_Version>1.0</Program_Version>\n");
    const DWORD start = GetTickCount();
    const int r = Check(server.Url("/endless.txt"));
    const DWORD took = GetTickCount() - start;
    const double afterCheck = MbOnDisk(server.BodyMarker());
    const DWORD waited = WaitForNoConnections(server, settle);
    const double afterWait = MbOnDisk(server.BodyMarker());
    Check(server.Url("/ok.txt"));
    std::printf("endless body: result %d after %lu ms; server sent %.1f MB, connection %s after %lu ms more\n",
                r, took, server.BytesSent("/endless.txt") / 1048576.0,
                server.OpenConnections() == 0 ? "closed" : "still open", waited);
    std::printf("  on disk: %.1f MB after the check, %.1f MB after the wait, %.1f MB after a later check\n\n",
                afterCheck, afterWait, MbOnDisk(server.BodyMarker()));
  }

  {
    LoopbackHttpServer server;
    server.ServeReset("/reset.txt");
    server.ServeReset("/reset-body.txt", true);
    std::printf("time to fail      ms\n");
    const struct {
      const char* what;
      std::string address;
    } cases[] = {{"reset at once   ", server.Url("/reset.txt")},
                 {"reset mid-body  ", server.Url("/reset-body.txt")},
                 {"refused         ", "http://127.0.0.1:1/x.txt"}};
    for (const auto& c : cases) {
      const DWORD start = GetTickCount();
      const int r = Check(c.address);
      std::printf("  %s %6lu  (result %d)\n", c.what, GetTickCount() - start, r);
    }
    std::printf("\n");
  }

  {
    LoopbackHttpServer server;
    server.ServeStalled("/stalled.txt");
    server.ServeStalledAfterHeaders("/half.txt");
    server.ServeTrickle("/body.txt", 200);
    server.ServeHeaderTrickle("/header.txt", 200);
    server.ServeChunkSizeTrickle("/chunk.txt", 200);
    server.ServeEndlessHeader("/endless-header.txt");
    std::printf("slow server             returned ms  download ended ms  connection closed ms\n");
    const struct {
      const char* what;
      const char* path;
    } cases[] = {{"never answers       ", "/stalled.txt"}, {"stalls after headers", "/half.txt"},
                 {"body trickle        ", "/body.txt"},    {"header trickle      ", "/header.txt"},
                 {"chunk-size trickle  ", "/chunk.txt"},   {"endless header line ", "/endless-header.txt"}};
    for (const auto& c : cases) {
      const DWORD start = GetTickCount();
      Check(server.Url(c.path));
      const DWORD returned = GetTickCount() - start;
      const long ended = MsUntilDone(start, settle, [] { return traces::DownloadWorkers() == 0; });
      const long closed = MsUntilDone(start, settle, [&] { return server.OpenConnections() == 0; });
      std::printf("  %s  %9lu  %17ld  %20ld\n", c.what, returned, ended, closed);
      if (ended < 0 || closed < 0) {
        std::printf("  (still running after %lu ms: the later cases run beside it)\n", settle);
      }
    }
  }
  return 0;
}
