// Downloads against the in-process loopback server: overrides, failures, file
// contents, the web version check and the what's-new download.
// TestSupport.h first: winsock2.h must come before windows.h.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/DownloadTraces.h"
#include "update/Zezariv_ezudevaduda.h"

using updtest::LoopbackHttpServer;

namespace {

const char kRefused[] = "http://127.0.0.1:1/x.txt";

std::string OverrideTo(const std::string& address) {
  return "<Override_VersionFileRemote>" + address + "</Override_VersionFileRemote>\n";
}

std::string LocalText(const std::string& path) {
  std::string text;
  updtest::ReadFileBytes(path, &text);
  return text;
}

// Milliseconds until `end` (a GetTickCount() value), 0 once it has passed.
DWORD MsUntil(DWORD end) {
  const LONG left = static_cast<LONG>(end - GetTickCount());
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

using traces::ProcessThreads;
using traces::StopWhenAsked;
using traces::WaitUntil;

// Polls until every download worker has ended: then no request can follow and none
// of their connections is open. True when they did within `ms`.
bool WorkersEnd(DWORD ms) {
  return WaitUntil([] { return traces::DownloadWorkers() == 0; }, ms);
}

// Sets the check's time limit for its lifetime.
class TimeLimit {
 public:
  explicit TimeLimit(unsigned ms) { KV_SetUpdateCheckTimeLimit(ms); }
  ~TimeLimit() { KV_SetUpdateCheckTimeLimit(0); }
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;
};

TEST(DownloadVersionFile, FollowsTenOverridesToTheLastFile) {
  LoopbackHttpServer server;
  for (int i = 0; i < 10; ++i) {
    server.Serve("/h" + std::to_string(i) + ".txt",
                 "hop\n" + OverrideTo(server.Url("/h" + std::to_string(i + 1) + ".txt")));
  }
  server.Serve("/h10.txt", "<Program_Version>2.0</Program_Version>\n");
  std::string final, message = "untouched", local;
  ASSERT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/h0.txt"), &final, &message, &local));
  EXPECT_EQ(server.Url("/h10.txt"), final);
  EXPECT_EQ("untouched", message);
  EXPECT_EQ("<Program_Version>2.0</Program_Version>\n", LocalText(local));
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(1, server.Hits("/h" + std::to_string(i) + ".txt"));
}

TEST(DownloadVersionFile, AlternatingOverridesStopAfterElevenDownloads) {
  LoopbackHttpServer server;
  const std::string a = server.Url("/a.txt"), b = server.Url("/b.txt");
  server.Serve("/a.txt", OverrideTo(b));
  server.Serve("/b.txt", OverrideTo(a));
  std::string final, message, local;
  EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", a, &final, &message, &local));
  EXPECT_EQ(6, server.Hits("/a.txt"));
  EXPECT_EQ(5, server.Hits("/b.txt"));
  EXPECT_EQ(b, final);
  EXPECT_EQ("Too many redirect Overrides for Orvane found in " + b + " (originally " + a +
                " before redirect)",
            message);
  EXPECT_FALSE(local.empty());  // the last downloaded file
}

TEST(DownloadVersionFile, SelfOverrideAndCaseChangedOverride) {
  LoopbackHttpServer server;
  server.Serve("/self.txt", OverrideTo(server.Url("/self.txt")));
  std::string final, message, local;
  EXPECT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/self.txt"), &final, &message, &local));
  EXPECT_EQ(1, server.Hits("/self.txt"));

  // Another letter case is another address.
  server.Serve("/case.txt", OverrideTo(server.Url("/CASE.txt")));
  server.Serve("/CASE.txt", "done\n");
  EXPECT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/case.txt"), &final, &message, &local));
  EXPECT_EQ(server.Url("/CASE.txt"), final);
  EXPECT_EQ(1, server.Hits("/CASE.txt"));
}

TEST(DownloadVersionFile, FailuresNameTheAddresses) {
  std::string final, message, local = "stale";
  EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", kRefused, &final, &message, &local));
  EXPECT_EQ(kRefused, final);
  EXPECT_EQ("", local);
  EXPECT_EQ(std::string("Could not download internet version file for Orvane at ") + kRefused,
            message);

  LoopbackHttpServer server;
  server.Serve("/start.txt", OverrideTo(kRefused));
  EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/start.txt"), &final, &message, &local));
  EXPECT_EQ(std::string("Could not download internet version file for Orvane at ") + kRefused +
                " (originally " + server.Url("/start.txt") + " before redirect)",
            message);
}

TEST(DownloadVersionFile, ErrorStatusIsAFailedDownload) {
  LoopbackHttpServer server;
  server.Serve("/gone.txt", "<Program_Version>9</Program_Version>\n", 404);
  server.Serve("/broken.txt", "<Program_Version>9</Program_Version>\n", 500);
  for (const char* path : {"/gone.txt", "/broken.txt", "/unknown.txt"}) {
    std::string final, message, local;
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url(path), &final, &message, &local))
        << path;
    EXPECT_EQ("Could not download internet version file for Orvane at " + server.Url(path),
              message);
  }
}

TEST(DownloadVersionFile, OverridesToOtherThanWebAddressesAreIgnored) {
  LoopbackHttpServer server;
  server.Serve("/file.txt", OverrideTo("file:///C:/windows/win.ini"));
  server.Serve("/ftp.txt", OverrideTo("ftp://127.0.0.1/x.txt"));
  server.Serve("/upper.txt", OverrideTo(server.Url("/next.txt").replace(0, 4, "HTTP")));
  server.Serve("/next.txt", "next\n");
  for (const char* path : {"/file.txt", "/ftp.txt"}) {
    std::string final, message, local;
    EXPECT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url(path), &final, &message, &local));
    EXPECT_EQ(server.Url(path), final);
  }
  std::string final, message, local;
  EXPECT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/upper.txt"), &final, &message, &local));
  EXPECT_EQ(1, server.Hits("/next.txt"));
}

// A download that gets nowhere fails at the check's deadline, and ends on its own
// soon after: its worker is gone and the server sees its connection closed,
// whatever the server does (trickling a header line or a chunk-size line too).
TEST(DownloadVersionFile, EveryDownloadEndsAndClosesItsConnection) {
  const unsigned kLimitMs = 2000;
  const DWORD kReturnMarginMs = 1500;
  const DWORD kEndMarginMs = 5000;
  LoopbackHttpServer server;
  server.ServeStalled("/stalled.txt");
  server.ServeStalledAfterHeaders("/half.txt");
  server.ServeTrickle("/trickle.txt", 200);
  server.ServeHeaderTrickle("/header-trickle.txt", 200);
  server.ServeChunkSizeTrickle("/chunk-trickle.txt", 200);
  server.ServeRedirect("/to-stall.txt", server.Url("/stalled.txt"));
  // Slow hops: each answer comes well within the deadline, all of them do not.
  for (int i = 0; i < 10; ++i) {
    server.Serve("/slow" + std::to_string(i) + ".txt",
                 OverrideTo(server.Url("/slow" + std::to_string(i + 1) + ".txt")), 200, 700);
  }
  server.Serve("/slow10.txt", "<Program_Version>2.0</Program_Version>\n");
  const TimeLimit limit(kLimitMs);
  for (const char* path : {"/stalled.txt", "/half.txt", "/trickle.txt", "/to-stall.txt", "/slow0.txt",
                           "/header-trickle.txt", "/chunk-trickle.txt"}) {
    std::string final, message, local = "stale";
    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url(path), &final, &message, &local))
        << path;
    EXPECT_LT(GetTickCount() - start, kLimitMs + kReturnMarginMs) << path;
    EXPECT_EQ("", local) << path;
    const std::string note = final == server.Url(path)
                                 ? ""
                                 : " (originally " + server.Url(path) + " before redirect)";
    EXPECT_EQ("Could not download internet version file for Orvane at " + final + note, message)
        << path;
    const DWORD end = start + kLimitMs + kEndMarginMs;
    EXPECT_TRUE(WorkersEnd(MsUntil(end)))
        << path << ": the download still runs " << (GetTickCount() - start) << " ms after the start";
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, MsUntil(end)))
        << path << ": a connection is still open " << (GetTickCount() - start) << " ms after the start";
  }
  EXPECT_EQ(0, server.Hits("/slow10.txt"));
}

// A body that never ends is given up after 16 MiB, long before the deadline, and
// the server sees the connection closed then. The server can send more than was
// read by what the sockets' buffers at both ends take ahead of the reader: about
// 4 MiB on Linux loopback under Wine, on Windows up to 16 MiB each way (the
// receive window and the send backlog grow with the connection's speed). Read to
// the deadline, the body would have been gigabytes.
TEST(DownloadVersionFile, AnEndlessBodyIsReadNoFurtherThan16MiB) {
  const long long kRunaway = 16ll << 20;
  const long long kSocketBuffers = 2 * kRunaway;
  const DWORD kLimitMs = 20000;
  LoopbackHttpServer server;
  server.ServeEndless("/endless.txt");
  const TimeLimit limit(kLimitMs);
  std::string final, message, local;
  const DWORD start = GetTickCount();
  EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/endless.txt"), &final, &message, &local));
  EXPECT_LT(GetTickCount() - start, kLimitMs / 2) << "given up at the deadline, not at 16 MiB";
  EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 10000))
      << "still sending " << (GetTickCount() - start) << " ms after the start";
  EXPECT_LT(server.BytesSent("/endless.txt"), kRunaway + kSocketBuffers);
}

// The version file, then a what's-new file that never comes: the what's-new
// download gets only what is left of the same deadline (a fresh deadline would
// let it run the whole limit), and the check keeps its result.
TEST(WebCheckVersion, WhatsNewDownloadSharesTheDeadline) {
  const unsigned kLimitMs = 8000;
  const unsigned kVersionDelayMs = 5000;
  LoopbackHttpServer server;
  server.Serve("/s/v.txt", "<Program_Version>2.0</Program_Version>\n", 200, kVersionDelayMs);
  server.ServeStalled("/s/whatsnew.txt");
  KV_SetUpdateCheckTimeLimit(kLimitMs);
  std::string web, alt, message, remote, raw, whatsNew;
  EXPECT_EQ(1, KV_WebCheckVersion("Orvane", server.Url("/s/v.txt"), "1.0", &web, &alt, &message,
                                  &remote, &raw, &whatsNew));
  const DWORD end = GetTickCount();
  KV_SetUpdateCheckTimeLimit(0);
  ASSERT_EQ(1, server.Hits("/s/whatsnew.txt"));
  // Given at most the 3 s left: well under the whole 8 s limit.
  EXPECT_LT(end - server.LastHitTick("/s/whatsnew.txt"), kLimitMs - kVersionDelayMs + 2500);
  EXPECT_EQ("A new version of Orvane is available (v2.0).", message);
  EXPECT_EQ("", whatsNew);
}

// Each caller cuts a file at its own maximum; only a body that never ends, far
// past every maximum, is a failed download.
TEST(DownloadFileContents, LargeFilesAreCutAndOnlyRunawayBodiesFail) {
  const std::string big = "@2.0\nnew\n" + std::string(1100 * 1000, 'x');
  LoopbackHttpServer server;
  server.Serve("/big/whatsnew.txt", big);
  server.Serve("/big/v.txt", "<Program_Version>2.0</Program_Version>\n" + big);
  server.ServeEndless("/endless.txt");
  std::string message, raw;
  ASSERT_EQ(1, KV_DownloadWhatsNew("Orvane", server.Url("/big/v.txt"), "", &message, &raw));
  EXPECT_EQ(999999u, raw.size());
  EXPECT_TRUE(big.compare(0, 999999, raw) == 0);

  std::string final, local;
  ASSERT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/big/v.txt"), &final, &message, &local));
  EXPECT_EQ(big.size() + 39, LocalText(local).size());

  std::string contents = "untouched";
  EXPECT_EQ(-1, KV_DownloadFileContents("Orvane", server.Url("/endless.txt"), &final, &message,
                                        &contents, 999999, true));
  EXPECT_EQ("Could not download internet version file for Orvane at " + server.Url("/endless.txt"),
            message);
  EXPECT_TRUE(contents == "untouched") << contents.size() << " bytes";
}

// A redirect loop, or a chain of slow redirects, asks the server no more after the
// check: the loop ends after ten hops at once, slow hops at the deadline or when
// the program asks the check to stop. Once the download's worker has ended no
// request can follow, so the counts are final then.
TEST(DownloadVersionFile, NoRequestAfterTheCheckGivesUp) {
  const unsigned kHopMs = 2000;
  LoopbackHttpServer server;
  server.ServeRedirect("/loop.txt", server.Url("/loop.txt"));
  for (int i = 0; i < 10; ++i) {
    server.ServeRedirect("/hop" + std::to_string(i) + ".txt",
                         server.Url("/hop" + std::to_string(i + 1) + ".txt"), kHopMs);
  }
  server.Serve("/hop10.txt", "<Program_Version>2.0</Program_Version>\n");
  std::string final, message, local;
  {
    const TimeLimit limit(10000);
    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/loop.txt"), &final, &message, &local));
    EXPECT_LT(GetTickCount() - start, 5000u);  // by the redirect limit, not the deadline
    EXPECT_EQ(11, server.Hits("/loop.txt"));   // the address and ten redirects
    EXPECT_TRUE(WorkersEnd(5000));
    EXPECT_EQ(11, server.Hits("/loop.txt"));
  }
  const unsigned kLimitMs = kHopMs * 3 / 2;
  const TimeLimit limit(kLimitMs);

  // Given up at the deadline, waiting for the second hop's answer; then by the stop
  // hook once the first hop's request came. Either falls halfway between two hops,
  // half a hop from each.
  auto requests = [&server] {
    int n = 0;
    for (int i = 0; i <= 10; ++i) n += server.Hits("/hop" + std::to_string(i) + ".txt");
    return n;
  };
  for (bool byHook : {false, true}) {
    const int before = requests();
    std::unique_ptr<StopWhenAsked> stop;
    if (byHook) stop.reset(new StopWhenAsked(server, "/hop0.txt", 1 + server.Hits("/hop0.txt")));
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/hop0.txt"), &final, &message, &local));
    const int asked = requests() - before;
    stop.reset();
    EXPECT_TRUE(WorkersEnd(kLimitMs + 5000)) << (byHook ? "stop hook" : "deadline");
    EXPECT_EQ(asked, requests() - before) << (byHook ? "stop hook" : "deadline");
    EXPECT_EQ(byHook ? 1 : 2, asked);
  }
}

// HTTP redirects are followed to http and https addresses only, ten at most, by
// whatever form of address the server names.
TEST(DownloadVersionFile, FollowsHttpRedirects) {
  LoopbackHttpServer server;
  const std::string origin = server.Url("");
  server.ServeRedirect("/r/absolute.txt", origin + "/r/a/path.txt");
  server.ServeRedirect("/r/a/path.txt", "/r/rooted.txt");
  server.ServeRedirect("/r/rooted.txt", "b/relative.txt?q=1");
  server.ServeRedirect("/r/b/relative.txt?q=1", "//" + origin.substr(7) + "/r/target.txt");
  server.Serve("/r/target.txt", "target\n");
  for (int i = 0; i < 10; ++i) {
    server.ServeRedirect("/ten" + std::to_string(i), origin + "/ten" + std::to_string(i + 1));
  }
  server.Serve("/ten10", "ten\n");
  server.ServeRedirect("/eleven", origin + "/ten0");
  server.ServeRedirect("/to-file.txt", "file:///C:/windows/win.ini");
  server.ServeRedirect("/to-ftp.txt", "ftp://127.0.0.1/x.txt");
  std::string final, message, contents;
  struct Case {
    const char* path;
    int result;
    const char* contents;
  } cases[] = {{"/r/absolute.txt", 1, "target\n"}, {"/ten0", 1, "ten\n"}, {"/eleven", -1, ""},
               {"/to-file.txt", -1, ""},           {"/to-ftp.txt", -1, ""}};
  for (const Case& c : cases) {
    contents = "";
    EXPECT_EQ(c.result, KV_DownloadFileContents("Orvane", server.Url(c.path), &final, &message,
                                                &contents, 999, true))
        << c.path;
    EXPECT_EQ(c.contents, contents) << c.path;
    EXPECT_EQ(server.Url(c.path), final) << c.path;  // an HTTP redirect is no override
  }
  EXPECT_EQ(1, server.Hits("/r/b/relative.txt?q=1"));
  EXPECT_EQ(2, server.Hits("/ten9"));
  EXPECT_EQ(1, server.Hits("/ten10"));
}

// A connection that the server resets, or refuses, fails the download at once,
// not at the deadline.
TEST(DownloadVersionFile, AResetOrRefusedConnectionFailsAtOnce) {
  LoopbackHttpServer server;
  server.ServeReset("/reset.txt");
  server.ServeReset("/reset-body.txt", true);
  const TimeLimit limit(10000);
  for (const std::string& address :
       {server.Url("/reset.txt"), server.Url("/reset-body.txt"), std::string(kRefused)}) {
    std::string final, message, local;
    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", address, &final, &message, &local)) << address;
    EXPECT_LT(GetTickCount() - start, 2000u) << address;
  }
  EXPECT_EQ(1, server.Hits("/reset.txt"));
  EXPECT_EQ(1, server.Hits("/reset-body.txt"));
}

// Thirty checks given up on a server that never answers leave nothing of theirs
// running: every download's worker ends by the deadline plus 5 s, the server sees
// every connection closed, and once they have ended, a further check that has ended
// too leaves no more threads than were left before it. (The system's HTTP library
// keeps idle threads of its own for a while: under Wine they go some 5-10 s after
// the downloads end; Windows keeps its pool as it sees fit. So the process's threads
// are not asked to come back to what one check left.)
TEST(DownloadVersionFile, StalledChecksLeaveNothingRunning) {
  const unsigned kLimitMs = 1500;
  const DWORD kEndMs = kLimitMs + 5000;
  LoopbackHttpServer server;
  server.ServeStalled("/stalled.txt");
  const TimeLimit limit(kLimitMs);
  std::string final, message, local;
  EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/stalled.txt"), &final, &message, &local));
  ASSERT_TRUE(WorkersEnd(kEndMs));
  ASSERT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, kEndMs));

  // Each check is given up as soon as its request has arrived, so that thirty
  // downloads run at once. While a check waits for its answer, its worker runs:
  // the worker count must see it then, or it proves nothing when it sees none.
  StopWhenAsked stop(server, "/stalled.txt", 0);
  auto giveUpOnce = [&] {
    stop.At(server.Hits("/stalled.txt") + 1);
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/stalled.txt"), &final, &message,
                                         &local));
  };
  for (int i = 0; i < 30; ++i) giveUpOnce();
  EXPECT_EQ(31, server.Hits("/stalled.txt"));
  EXPECT_GE(stop.FewestWorkersAtStop(), 1) << "a check waited while the count saw no worker";
  EXPECT_TRUE(WorkersEnd(kEndMs)) << traces::DownloadWorkers() << " downloads still run";
  EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, kEndMs))
      << server.OpenConnections() << " connections still open";

  const int threads = ProcessThreads();
  giveUpOnce();
  EXPECT_TRUE(WorkersEnd(kEndMs)) << traces::DownloadWorkers() << " downloads still run";
  EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, kEndMs));
  EXPECT_LE(ProcessThreads(), threads) << "threads left by a check that has ended";
}

// A download given up at its deadline whose answer comes later leaves alone what
// a later check of the same address got.
TEST(DownloadVersionFile, ALateAnswerTouchesNoLaterCheck) {
  LoopbackHttpServer server;
  server.Serve("/late.txt", "late " + server.BodyMarker(), 200, 2500);
  std::string final, message, local;
  {
    const TimeLimit limit(1000);
    EXPECT_EQ(-1, KV_DownloadVersionFile("Orvane", server.Url("/late.txt"), &final, &message, &local));
  }
  server.Serve("/late.txt", "<Program_Version>2.0</Program_Version>\n");
  ASSERT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/late.txt"), &final, &message, &local));
  std::string contents;
  ASSERT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/late.txt"), &final, &message, &contents,
                                       999, false));
  // The late answer has been sent (and taken or not) once the server closed it, and
  // whatever took it is done once the download's worker has ended.
  ASSERT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 8000));
  ASSERT_TRUE(WorkersEnd(5000));
  EXPECT_EQ("<Program_Version>2.0</Program_Version>\n", LocalText(local));
  EXPECT_EQ("<Program_Version>2.0</Program_Version>\n", contents);
  std::string web, alt, remote, raw, whatsNew;
  message.clear();
  EXPECT_EQ(0, KV_WebCheckVersion("Orvane", server.Url("/late.txt"), "2.0", &web, &alt, &message,
                                  &remote, &raw, &whatsNew))
      << message;
  DeleteFileA(local.c_str());
}

// Whatever the outcome, nothing a download wrote stays on disk once the caller
// is done with it: not a successful check's files, not an error page, not a body
// that failed or was given up, not a redirect target that answers late.
TEST(DownloadVersionFile, NothingTheDownloadWroteStaysOnDisk) {
  LoopbackHttpServer server;
  const std::string& marker = server.BodyMarker();
  server.Serve("/c/v0.txt", marker + OverrideTo(server.Url("/c/v1.txt")));
  server.Serve("/c/v1.txt", marker + "<Program_Version>2.0</Program_Version>\n");
  server.Serve("/c/whatsnew.txt", "@2.0\nnew\n" + marker);
  server.Serve("/gone.txt", marker, 404);
  server.ServeEndless("/endless.txt");
  server.ServeTrickle("/trickle.txt", 50);
  server.ServeStalledAfterHeaders("/half.txt");
  server.Serve("/late.txt", marker, 200, 2500);
  server.ServeRedirect("/to-late.txt", server.Url("/late.txt"));
  server.ServeReset("/reset.txt", true);

  std::string web, alt, message, remote, raw, whatsNew;
  ASSERT_EQ(1, KV_WebCheckVersion("Orvane", server.Url("/c/v0.txt"), "1.0", &web, &alt, &message,
                                  &remote, &raw, &whatsNew));
  EXPECT_EQ("@2.0\nnew\n" + marker, whatsNew);
  std::string final, contents;
  ASSERT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/c/v1.txt"), &final, &message,
                                       &contents, 999, true));
  // A lone download keeps its file for the caller, who removes it.
  std::string local;
  ASSERT_EQ(1, KV_DownloadVersionFile("Orvane", server.Url("/c/v1.txt"), &final, &message, &local));
  EXPECT_EQ(marker + "<Program_Version>2.0</Program_Version>\n", LocalText(local));
  KV_DeleteDownloadedFile(local);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(local.c_str()));
  {
    const TimeLimit limit(1500);
    for (const char* path :
         {"/gone.txt", "/endless.txt", "/trickle.txt", "/half.txt", "/to-late.txt", "/reset.txt"}) {
      contents = "untouched";
      EXPECT_EQ(-1, KV_DownloadFileContents("Orvane", server.Url(path), &final, &message, &contents,
                                            999, true))
          << path;
      EXPECT_EQ("untouched", contents) << path;
    }
  }
  // Downloads given up end on their own: then nothing of them may be left.
  EXPECT_TRUE(WorkersEnd(8000));
  EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 8000));
  for (const traces::FoundFile& file : traces::FilesHolding(server.BodyMarker())) {
    ADD_FAILURE() << "left on disk: " << file.path;
  }
}

TEST(DownloadFileContents, LimitZeroByteEmptyFileAndDeletion) {
  LoopbackHttpServer server;
  server.Serve("/long.txt", "0123456789abcdef");
  server.Serve("/zero.txt", std::string("before\0after", 12));
  server.Serve("/empty.txt", "");
  std::string final, message, contents;
  EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/long.txt"), &final, &message,
                                       &contents, 10, false));
  EXPECT_EQ("0123456789", contents);
  EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/zero.txt"), &final, &message,
                                       &contents, 999999, true));
  EXPECT_EQ("before", contents);
  EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/empty.txt"), &final, &message,
                                       &contents, 999999, true));
  EXPECT_EQ("", contents);

  // The local copy stays for the caller without the delete flag, and goes with it.
  server.Serve("/marked.txt", server.BodyMarker());
  for (bool deleteAfter : {true, false}) {
    contents = "";
    EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/marked.txt"), &final, &message,
                                         &contents, 999999, deleteAfter));
    EXPECT_EQ(server.BodyMarker(), contents);
    const std::vector<traces::FoundFile> left = traces::FilesHolding(server.BodyMarker());
    EXPECT_EQ(deleteAfter ? 0u : 1u, left.size());
    for (const traces::FoundFile& file : left) DeleteFileW(file.path.c_str());
  }

  contents = "untouched";
  EXPECT_EQ(-1, KV_DownloadFileContents("Orvane", kRefused, &final, &message, &contents, 99, true));
  EXPECT_EQ("untouched", contents);
}

struct WebCheck {
  int result = 0;
  std::string webPage = "http://home.test/";
  std::string alt, message, remote, raw, whatsNew;
};

WebCheck RunWebCheck(const std::string& address, const std::string& installed) {
  WebCheck c;
  c.result = KV_WebCheckVersion("Orvane", address, installed, &c.webPage, &c.alt, &c.message,
                                &c.remote, &c.raw, &c.whatsNew);
  return c;
}

TEST(WebCheckVersion, ResultsMessagesAndWebPageOverride) {
  LoopbackHttpServer server;
  server.Serve("/d/v.txt",
               "<Program_Version>1.3</Program_Version>\n"
               "<Override_WebPage>https://new.test/page</Override_WebPage>\n");
  server.Serve("/d/whatsnew.txt", "@1.3\nthree\n@1.2\ntwo\n");

  WebCheck same = RunWebCheck(server.Url("/d/v.txt"), "1.3");
  EXPECT_EQ(0, same.result);
  EXPECT_EQ("", same.message);
  EXPECT_EQ("1.3", same.remote);
  EXPECT_EQ("https://new.test/page", same.webPage);
  EXPECT_EQ(0, server.Hits("/d/whatsnew.txt"));

  WebCheck newer = RunWebCheck(server.Url("/d/v.txt"), "1.2");
  EXPECT_EQ(1, newer.result);
  EXPECT_EQ("A new version of Orvane is available (v1.3).", newer.message);
  EXPECT_EQ("@1.3\nthree\n@1.2\ntwo\n", newer.raw);
  EXPECT_EQ("@1.3\nthree\n", newer.whatsNew);
  EXPECT_EQ("", newer.alt);

  WebCheck older = RunWebCheck(server.Url("/d/v.txt"), "1.4");
  EXPECT_EQ(2, older.result);
  EXPECT_EQ("https://new.test/page", older.webPage);

  WebCheck failed = RunWebCheck(kRefused, "1.2");
  EXPECT_EQ(-1, failed.result);
  EXPECT_EQ("http://home.test/", failed.webPage);
  EXPECT_EQ("", failed.remote);
}

TEST(WebCheckVersion, MissingVersionAndUnsafeWebPage) {
  LoopbackHttpServer server;
  server.Serve("/start.txt", OverrideTo(server.Url("/nov.txt")));
  server.Serve("/nov.txt", "<Override_WebPage>http://x.test/</Override_WebPage>\n");
  WebCheck none = RunWebCheck(server.Url("/start.txt"), "1.0");
  EXPECT_EQ(-1, none.result);
  EXPECT_EQ("Remote version information for Orvane not found in " + server.Url("/nov.txt") +
                " (originally " + server.Url("/start.txt") + " before redirect)",
            none.message);
  EXPECT_EQ("http://home.test/", none.webPage);

  server.Serve("/unsafe.txt",
               "<Program_Version>1.0</Program_Version>\n"
               "<Override_WebPage>C:\\Windows\\notepad.exe</Override_WebPage>\n");
  WebCheck unsafe = RunWebCheck(server.Url("/unsafe.txt"), "1.0");
  EXPECT_EQ(0, unsafe.result);
  EXPECT_EQ("http://home.test/", unsafe.webPage);
}

TEST(WhatsNewDownload, AddressFromTheWhatsNewFileValue) {
  LoopbackHttpServer server;
  server.Serve("/a/b/whatsnew.txt", "default");
  server.Serve("/a/b/news.txt", "named");
  server.Serve("/a/b//slash.txt", "slash");
  server.Serve("/a/whatsnew.txt", "parent");
  server.Serve("/far.txt", "absolute");
  const std::string address = server.Url("/a/b/v.txt");
  struct Case {
    std::string address, value;
    int result;
    std::string raw;
  } cases[] = {
      {address, "", 1, "default"},
      {address, "news.txt", 1, "named"},
      {address, "/slash.txt", 1, "slash"},
      {address, server.Url("/far.txt"), 1, "absolute"},
      {server.Url("/a/b/"), "", 1, "parent"},
      {address, "none", -1, "untouched"},
      {address, "file:///C:/windows/win.ini", -1, "untouched"},
  };
  for (const Case& c : cases) {
    std::string message, raw = "untouched";
    EXPECT_EQ(c.result, KV_DownloadWhatsNew("Orvane", c.address, c.value, &message, &raw))
        << c.value;
    EXPECT_EQ(c.raw, raw) << c.value;
  }
}

TEST(WhatsNewDownload, GetWhatsNewExtractsOrReportsTheDownload) {
  LoopbackHttpServer server;
  server.Serve("/w/whatsnew.txt", "@1.1\none\n@1.2\ntwo\n");
  std::string message, raw, text = "untouched";
  EXPECT_EQ(1, KV_GetWhatsNew("Orvane", server.Url("/w/v.txt"), "", &message, &raw, &text, "1.1",
                              "1.2"));
  EXPECT_EQ("@1.2\ntwo\n", text);
  text = "untouched";
  EXPECT_EQ(-1, KV_GetWhatsNew("Orvane", server.Url("/w/v.txt"), "missing.txt", &message, &raw,
                               &text, "1.1", "1.2"));
  EXPECT_EQ("untouched", text);
  EXPECT_EQ("Could not download internet version file for Orvane at " +
                server.Url("/w/missing.txt"),
            message);
}

// Only a 200 answer whose body arrived whole is a download: as long as its
// Content-Length says, or chunked up to its last chunk. Any other answer fails
// as a download that could not be made, at once (the server has closed).
TEST(DownloadVersionFile, OnlyAWholeAnswerOf200IsADownload) {
  const std::string kLength = "HTTP/1.1 200 OK\r\nContent-Length: ";
  const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string k16 = "0123456789abcdef";
  const std::string kWhole = "Content-Length: 5\r\n\r\nwhole";
  const struct {
    const char* path;
    std::string answer;
    const char* contents;  // null: a failed download
  } cases[] = {
      {"/length", kLength + "5\r\n\r\nwhole", "whole"},
      {"/length-empty", kLength + "0\r\n\r\n", ""},
      {"/chunked", kChunked + "10\r\n" + k16 + "\r\n5\r\nwhole\r\n0\r\n\r\n", "0123456789abcdefwhole"},
      {"/chunked-trailer", kChunked + "5;x=y\r\nwhole\r\n0\r\nX-After: 1\r\n\r\n", "whole"},
      {"/length-zeros", kLength + std::string(30, '0') + "5\r\n\r\nwhole", "whole"},
      {"/length-blanks", "HTTP/1.1 200 OK\r\nContent-Length:   5 \t\r\n\r\nwhole", "whole"},
      {"/length-twice", kLength + "5\r\nContent-Length: 05\r\n\r\nwhole", "whole"},
      {"/http10-length", "HTTP/1.0 200 OK\r\n" + kWhole, "whole"},
      // Cut bodies: shorter than their Content-Length, or chunked without a last chunk.
      {"/length-cut", kLength + "100000\r\n\r\n" + std::string(77, 'x'), nullptr},
      {"/length-no-body", kLength + "10\r\n\r\n", nullptr},
      {"/chunk-cut", kChunked + "100\r\n" + k16, nullptr},
      {"/chunk-cut-after-data", kChunked + "10\r\n" + k16, nullptr},
      {"/chunks-without-last", kChunked + "10\r\n" + k16 + "\r\n", nullptr},
      {"/chunk-size-cut", kChunked + "10\r\n" + k16 + "\r\n1", nullptr},
      {"/chunked-no-body", kChunked, nullptr},
      // A body that only the connection's close ends cannot be told from a cut one.
      {"/until-close", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nwhole", nullptr},
      {"/length-words", kLength + "five\r\n\r\nwhole", nullptr},
      // Two ends told: lengths that differ (either may be the cut one), codings added up.
      {"/lengths-short-first", kLength + "5\r\nContent-Length: 10\r\n\r\nwhole", nullptr},
      {"/lengths-long-first", kLength + "10\r\nContent-Length: 5\r\n\r\nwholewhole", nullptr},
      {"/gzip-chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nwhole\r\n0\r\n\r\n",
       nullptr},
      {"/chunked-then-gzip",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n5\r\nwhole\r\n0\r\n\r\n",
       nullptr},
      // Status lines: no status, no content, redirects without a target or of
      // another kind, interim answers, other successes.
      {"/no-status", "HTTP/1.1 all X\r\n" + kWhole, nullptr},
      {"/204", "HTTP/1.1 204 No Content\r\n\r\n", nullptr},
      {"/204-body", "HTTP/1.1 204 No Content\r\n" + kWhole, nullptr},
      {"/301-nowhere", "HTTP/1.1 301 Moved Permanently\r\n" + kWhole, nullptr},
      {"/302-empty", "HTTP/1.1 302 Found\r\nLocation: \r\n" + kWhole, nullptr},
      {"/300", "HTTP/1.1 300 Multiple Choices\r\nLocation: /elsewhere\r\n" + kWhole, nullptr},
      {"/304", "HTTP/1.1 304 Not Modified\r\n" + kWhole, nullptr},
      {"/305", "HTTP/1.1 305 Use Proxy\r\nLocation: /elsewhere\r\n" + kWhole, nullptr},
      {"/100", "HTTP/1.1 100 Continue\r\n\r\n", nullptr},
      {"/101", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nwhole", nullptr},
      {"/103", "HTTP/1.1 103 Early Hints\r\n" + kWhole, nullptr},
      {"/203", "HTTP/1.1 203 Non-Authoritative Information\r\n" + kWhole, nullptr},
      {"/206", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/9\r\n" + kWhole, nullptr},
  };
  LoopbackHttpServer server;
  for (const auto& c : cases) server.ServeRaw(c.path, {c.answer});
  const TimeLimit limit(10000);
  for (const auto& c : cases) {
    std::string final, message, contents = "untouched";
    EXPECT_EQ(c.contents != nullptr ? 1 : -1,
              KV_DownloadFileContents("Orvane", server.Url(c.path), &final, &message, &contents,
                                      999, true))
        << c.path;
    EXPECT_EQ(c.contents != nullptr ? c.contents : "untouched", contents) << c.path;
    if (c.contents == nullptr) {
      EXPECT_EQ("Could not download internet version file for Orvane at " + server.Url(c.path),
                message)
          << c.path;
    }
    EXPECT_EQ(1, server.Hits(c.path)) << c.path;
  }
  EXPECT_EQ(0, server.Hits("/elsewhere"));  // a 300 or 305 is no redirect to follow
}

// The request line holds the path and query only: the blanks around an address
// and its fragment are never sent, also not a fragment that a redirect names.
// The caller still sees the address it passed.
TEST(DownloadVersionFile, RequestsHoldPathAndQueryOnly) {
  LoopbackHttpServer server;
  server.Serve("/f.txt", "f\n");
  server.Serve("/q.txt?a=1", "q\n");
  server.ServeRedirect("/to-fragment.txt", "/f.txt#part");
  const struct {
    std::string address;
    const char* asked;
  } cases[] = {
      {server.Url("/f.txt#frag"), "/f.txt"},
      {server.Url("/q.txt?a=1#frag?b=2"), "/q.txt?a=1"},
      {server.Url("/f.txt") + " \t\r\n", "/f.txt"},
      {" \t" + server.Url("/f.txt"), "/f.txt"},
      {server.Url("/f.txt#frag "), "/f.txt"},
      {server.Url("/to-fragment.txt"), "/f.txt"},
  };
  for (const auto& c : cases) {
    const int before = server.Hits(c.asked);
    std::string final, message, contents;
    EXPECT_EQ(1, KV_DownloadFileContents("Orvane", c.address, &final, &message, &contents, 999, true))
        << c.address;
    EXPECT_EQ(c.address, final);
    EXPECT_EQ(before + 1, server.Hits(c.asked)) << c.address;
  }
}

// A relative Location is taken relative to the address asked, its dot segments
// removed (RFC 3986 section 5.2; the resolver's own table is in versions_test.cpp).
TEST(DownloadVersionFile, RelativeRedirectsLoseTheirDotSegments) {
  LoopbackHttpServer server;
  server.Serve("/a/g/target.txt", "target\n");
  server.ServeRedirect("/a/b/c/up.txt", "../../g/./h/../target.txt");
  server.ServeRedirect("/a/b/c/beyond.txt", "../../../../../a/g/target.txt?");
  server.ServeRedirect("/a/b/rooted.txt", "/a/b/../g/target.txt");
  server.ServeRedirect("/a/b/dot.txt?x=1", "./../g/target.txt");
  server.Serve("/a/g/target.txt?", "query\n");
  const struct {
    const char* path;
    const char* contents;
  } cases[] = {{"/a/b/c/up.txt", "target\n"},
               {"/a/b/c/beyond.txt", "query\n"},
               {"/a/b/rooted.txt", "target\n"},
               {"/a/b/dot.txt?x=1", "target\n"}};
  for (const auto& c : cases) {
    std::string final, message, contents;
    EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url(c.path), &final, &message, &contents,
                                         999, true))
        << c.path;
    EXPECT_EQ(c.contents, contents) << c.path;
  }
}

// A body that pauses for 8 s is waited for: only the check's deadline (30 s by
// default) ends a download that waits.
TEST(DownloadVersionFile, APauseInTheBodyIsWaitedForWithinTheDeadline) {
  LoopbackHttpServer server;
  server.ServeRaw("/pause.txt",
                  {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nfirst", "-last"}, 8000);
  std::string final, message, contents;
  EXPECT_EQ(1, KV_DownloadFileContents("Orvane", server.Url("/pause.txt"), &final, &message,
                                       &contents, 999, true))
      << message;
  EXPECT_EQ("first-last", contents);
}

// However the process ends, the system removes its downloaded copies: ended from
// outside while a caller reads the copy, or ending itself without running the
// program's clean-up.
TEST(DownloadVersionFile, NoCopyOutlivesAProcessThatEndsHard) {
  LoopbackHttpServer server;
  server.Serve("/v.txt", server.BodyMarker() + "<Program_Version>2.0</Program_Version>\n");
  const auto copies = [&server] { return traces::FilesHolding(server.BodyMarker()).size(); };
  for (const char* end : {"wait", "exit"}) {
    std::string command = "\"" + updtest::TestExeFolder() + "\\download_child.exe\" " +
                          server.Url("/v.txt") + " " + end;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child))
        << command;
    const std::unique_ptr<void, void (*)(HANDLE)> ended(child.hProcess, [](HANDLE process) {
      TerminateProcess(process, 3);  // whatever the test found, the child goes
      WaitForSingleObject(process, 10000);
      CloseHandle(process);
    });
    CloseHandle(child.hThread);
    if (std::string(end) == "wait") {
      ASSERT_TRUE(WaitUntil([&] { return copies() == 1; }, 20000)) << "the copy never showed";
      ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(child.hProcess, 0));
      ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
    }
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 20000)) << end;
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(std::string(end) == "wait" ? 9u : 0u, code) << end;
    EXPECT_TRUE(WaitUntil([&] { return copies() == 0; }, 10000))
        << end << ": the copy is still there";
    for (const traces::FoundFile& file : traces::FilesHolding(server.BodyMarker())) {
      DeleteFileW(file.path.c_str());
    }
  }
  EXPECT_EQ(2, server.Hits("/v.txt"));
}

}  // namespace
