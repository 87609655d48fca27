// quorvane serve over real connections to 127.0.0.1: the API against the command
// line byte for byte, its error statuses, the Host check, the limits on requests,
// many requests at once, and the end on a signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/tmux_session.hpp"
#include "server_process.hpp"

namespace quorvane::server_test {
namespace {

using e2e::RunWithoutTerminal;
using e2e::TempDir;

// What the command line writes for these arguments, on the tables given.
e2e::Finished CommandLine(std::vector<std::string> args, const std::string& data = QUORVANE_DATA_FILE) {
  // The folder goes away on return, but Finished holds the output as strings, so the result
  // outlives it.
  const TempDir dir;
  // The tables come first, so that `args` follow in the order the case gives them.
  args.insert(args.begin(), {"--data", data});
  return RunWithoutTerminal(dir, args);
}

// Uses EXPECT, so one missing header does not hide the checks after it; `what` names the request
// in the failure message.
void ExpectSafetyHeaders(const HttpReply& reply, std::string_view what) {
  EXPECT_EQ(reply.Header("Content-Security-Policy"), "default-src 'self'") << what;
  EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << what;
}

// Takes the message out of an error body, which must be exactly one object with the single key
// "error" and a line end. Any other body comes back behind a marker text, so the caller's
// comparison fails and shows what was sent.
std::string ErrorOf(const HttpReply& reply) {
  const std::string start = "{\"error\":\"";
  if (!reply.body.starts_with(start) || !reply.body.ends_with("\"}\n")) return "not an error document: " + reply.body;
  // The 3 characters dropped at the end are the closing quote, the brace and the line feed.
  std::string text = reply.body.substr(start.size(), reply.body.size() - start.size() - 3);
  // Undoes only the escaped quotes: \"maybe\" becomes "maybe". After each erase the quote stands
  // at `at`, so the search goes on one past it.
  for (std::size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at + 1)) text.erase(at, 1);
  return text;
}

// Shares one server among all tests of the suite, with its item limit lowered to 5000 so that the
// limit can be reached quickly. The tests must leave it running and may not count on fresh state;
// a test that stops its server makes its own instead.
class Serve : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new ServerProcess({"--max-items", "5000"}); }
  static void TearDownTestSuite() {
    // The destructor kills the process with SIGKILL, so a clean end is not tested here but in
    // ServeStart.
    delete server;
    server = nullptr;
  }
  // The suite's set-up only creates the object. The check is made before each test, so a server
  // that did not start fails every test with its own error text instead of a row of empty replies.
  void SetUp() override { ASSERT_TRUE(server->Started()) << server->StartLine() << server->Errors(); }
  static int Port() { return server->Port(); }
  static inline ServerProcess* server = nullptr;
};

TEST_F(Serve, SaysWhereItListens) {
  // The line is compared whole, line feed included, since the constructor keeps what it read
  // unchanged.
  EXPECT_EQ(server->StartLine(),
            "quorvane: serving http://127.0.0.1:" + std::to_string(Port()) + "/; Ctrl-C stops it\n");
}

// One report asked for in two ways, as a query and as arguments. `args` must begin with "--seed"
// and its value, because the seed header is compared with args[1].
struct ReportCase {
  std::string query;
  std::vector<std::string> args;
  std::string contentType;
};

// Each row fixes the seed, so the server and the command line draw the same items and their
// outputs can be compared as whole strings. The expected bytes come from running the program, not
// from stored files, so a change to the report's format needs no change here; a new content type
// does.
TEST_F(Serve, ReportIsTheCommandLinesByteForByte) {
  const std::string text = "text/plain; charset=IBM437", json = "application/json";
  const std::string csv = "text/csv; charset=utf-8; header=present", markdown = "text/markdown; charset=utf-8";
  // clang-format off
  const std::vector<ReportCase> cases = {
      {"seed=7&count=3&format=json",  {"--seed", "7", "--count", "3", "--format", "json"}, json},
      {"seed=7&count=3",              {"--seed", "7", "--count", "3"}, text},
      {"seed=1&count=40&format=text", {"--seed", "1", "--count", "40"}, text},
      {"seed=5&count=30&format=csv",  {"--seed", "5", "--count", "30", "--format", "csv"}, csv},
      {"seed=5&count=30&format=markdown&explain",
       {"--seed", "5", "--count", "30", "--format", "markdown", "--explain"}, markdown},
      {"seed=6&value=5000&format=json", {"--seed", "6", "--value", "5000", "--format", "json"}, json},
      {"seed=8&count=12&only=rods&explain=1&format=json",
       {"--seed", "8", "--count", "12", "--only", "rods", "--explain", "--format", "json"}, json},
      {"seed=4&count=10&only=rods,SWORDS&no-values",
       {"--seed", "4", "--count", "10", "--only", "rods,SWORDS", "--no-values"}, text},
      {"seed=3&value=50000&modifier=37", {"--seed", "3", "--value", "50000", "--modifier", "37"}, text},
      {"seed=2&count=40&modifier=150&format=json&exclude=potions,2",
       {"--seed", "2", "--count", "40", "--modifier", "150", "--format", "json", "--exclude", "potions,2"}, json},
      {"seed=9&count=5&format=csv&explain=true&no-values=on",
       {"--seed", "9", "--count", "5", "--format", "csv", "--explain", "--no-values"}, csv},
      // The hoard tools.
      {"seed=7&budget=25000", {"--seed", "7", "--budget", "25000"}, text},
      {"seed=2&budget=23000&tolerance=2&explain&split=2&format=json",
       {"--seed", "2", "--budget", "23000", "--tolerance", "2", "--explain", "--split", "2", "--format", "json"}, json},
      {"seed=8&count=8&split=3&format=csv", {"--seed", "8", "--count", "8", "--split", "3", "--format", "csv"}, csv},
      {"seed=3&count=12&only=potions&group=1&format=markdown",
       {"--seed", "3", "--count", "12", "--only", "potions", "--group", "--format", "markdown"}, markdown},
      // A switch turned off is as if not given; a repeated option keeps its last value.
      {"seed=9&count=4&explain=0&only=rings&only=swords", {"--seed", "9", "--count", "4", "--only", "swords"}, text},
      // Percent-encoded values reach the parser decoded.
      {"seed=10&count=3&only=misc%2Dmagic%2Carmor&format=json",
       {"--seed", "10", "--count", "3", "--only", "misc-magic,armor", "--format", "json"}, json},
  };
  // clang-format on
  for (const ReportCase& c : cases) {
    const HttpReply reply = Get(Port(), "/api/report?" + c.query);
    const e2e::Finished expected = CommandLine(c.args);
    // Checked first: if the command line itself refused the row, comparing the bodies would say
    // nothing about the server.
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(reply.status, 200) << c.query << ": " << reply.body;
    EXPECT_EQ(reply.body, expected.out) << c.query;
    EXPECT_EQ(reply.Header("Content-Type"), c.contentType) << c.query;
    // The header repeats the seed even in formats whose body may not show it, which is how a
    // client can ask for the same report again.
    EXPECT_EQ(reply.Header("X-Quorvane-Seed"), c.args[1]) << c.query;
    ExpectSafetyHeaders(reply, c.query);
  }
}

// Without a seed in the query the server draws one. The test cannot know it beforehand, so it
// reads it from the header and replays it on the command line; equal output proves that the header
// names the seed really used.
TEST_F(Serve, DrawsASeedAndSaysIt) {
  const HttpReply json = Get(Port(), "/api/report?count=5&format=json");
  ASSERT_EQ(json.status, 200) << json.body;
  const std::string seed = json.Header("X-Quorvane-Seed");
  // An empty seed would make the replay below fail as a usage matter and hide the real cause.
  ASSERT_FALSE(seed.empty());
  // The closing brace belongs to the search: without it a seed of 12 would also be found in a body
  // that says 123.
  EXPECT_NE(json.body.find(",\"seed\":" + seed + "}"), std::string::npos) << json.body;
  EXPECT_EQ(json.body, CommandLine({"--seed", seed, "--count", "5", "--format", "json"}).out);
  const HttpReply text = Get(Port(), "/api/report?count=5");
  const std::string other = text.Header("X-Quorvane-Seed");
  // A second request draws again, so the seed is neither fixed nor kept from the request before.
  EXPECT_NE(other, seed);
  EXPECT_EQ(text.body, CommandLine({"--seed", other, "--count", "5"}).out);
}

// Neither mode draws items, so no seed is needed for the outputs to agree. The API answers in JSON
// when no format is given, which is why the first two rows and the plain check carry "--format
// json" on the command line side.
TEST_F(Serve, OddsAndCheckAreTheCommandLines) {
  struct Case {
    std::string target;
    std::vector<std::string> args;
  };
  for (const Case& c : std::vector<Case>{
           {"/api/odds",                                {"--odds", "--format", "json"}    },
           {"/api/odds?only=rings,swords&modifier=150",
            {"--odds", "--format", "json", "--only", "rings,swords", "--modifier", "150"} },
           {"/api/odds?exclude=potions&format=text",    {"--odds", "--exclude", "potions"}},
           {"/api/check",                               {"--check", "--format", "json"}   },
           {"/api/check?format=text",                   {"--check"}                       },
  }) {
    const HttpReply reply = Get(Port(), c.target);
    EXPECT_EQ(reply.status, 200) << c.target;
    EXPECT_EQ(reply.body, CommandLine(c.args).out) << c.target;
    EXPECT_EQ(reply.Header("Content-Type"),
              c.args.size() > 1 && c.args[2] == "json" ? "application/json" : "text/plain; charset=IBM437")
        << c.target;
  }
  // Each report's settings are its own: the odds after a report with other switches are unchanged.
  const std::string odds = Get(Port(), "/api/odds").body;
  // A report with a narrowed item list and a high modifier runs between two equal odds requests.
  // Had its settings stayed in the server, the second odds would differ from the first.
  ASSERT_EQ(Get(Port(), "/api/report?count=3&only=rings&modifier=300").status, 200);
  EXPECT_EQ(Get(Port(), "/api/odds").body, odds);
}

// Bad values are refused in two groups: those the command line refuses too, where its own error
// line is the expected text, and those only the API refuses, where the text is written out.
TEST_F(Serve, ABadParameterGetsTheCommandLinesUsageLine) {
  struct Case {
    std::string query;
    std::vector<std::string> args;  // the command line that says the same
  };
  for (const Case& c : std::vector<Case>{
           {"count=x",                         {"--count", "x"}                                },
           {"count=3&value=5",                 {"--count", "3", "--value", "5"}                },
           {"cont=3",                          {"--cont", "3"}                                 },
           {"count=3&only=gems",               {"--count", "3", "--only", "gems"}              },
           {"count=3&format=yaml",             {"--count", "3", "--format", "yaml"}            },
           {"count=3&modifier=0",              {"--count", "3", "--modifier", "0"}             },
           {"count=3&seed=-1",                 {"--count", "3", "--seed", "-1"}                },
           {"count=3&exclude=1,2,3,4,5,6,7,8", {"--count", "3", "--exclude", "1,2,3,4,5,6,7,8"}},
  }) {
    const HttpReply reply = Get(Port(), "/api/report?" + c.query);
    const e2e::Finished expected = CommandLine(c.args);
    // 64 is the usage error status. A row that the command line accepts would have no error line
    // to compare with, so the test stops there.
    ASSERT_EQ(expected.status, 64) << c.query;
    EXPECT_EQ(reply.status, 400) << c.query;
    EXPECT_EQ(reply.Header("Content-Type"), "application/json") << c.query;
    // ErrorOf has cut off the document's end, so the line feed that ends the command line's
    // message is put back for the comparison.
    EXPECT_EQ(ErrorOf(reply) + "\n", expected.err) << c.query;
  }
  // What only the API refuses: a file named, another mode, a switch given a value, no report size.
  const std::string notAParameter =
      " is no query parameter: a request sets a report's options only, never a file or a mode";
  // clang-format off
  for (const auto& [query, error] : std::vector<std::pair<std::string, std::string>>{
           {"count=3&data=/etc/passwd", "quorvane: --data" + notAParameter},
           {"count=3&printer=/tmp/x",   "quorvane: --printer" + notAParameter},
           {"count=3&check",            "quorvane: --check" + notAParameter},
           {"count=3&explain=maybe",    "quorvane: --explain is a switch: on (1, true) or off (0, false), not \"maybe\""},
           {"seed=4",                   "quorvane: a report needs count, value or budget (/api/report?count=10)"},
           // Never an abbreviation, as the command line would take it.
           {"co=3",                     "quorvane: unknown option --co (see --help)"},
       }) {
    // clang-format on
    const HttpReply reply = Get(Port(), "/api/report?" + query);
    EXPECT_EQ(reply.status, 400) << query;
    // The text is compared after unescaping, so the row with \"maybe\" is written with plain
    // quotes.
    EXPECT_EQ(ErrorOf(reply), error) << query;
  }
  // The two other endpoints refuse as well: odds take no count, though a report needs one, and a
  // check takes no file name.
  EXPECT_EQ(Get(Port(), "/api/odds?count=3").status, 400);
  EXPECT_EQ(Get(Port(), "/api/check?data=x.dat").status, 400);
}

// Requests are written out by hand and sent through Exchange, because Get can form neither another
// method nor an overlong line. Each row gives the whole request and the one status it must get.
TEST_F(Serve, ErrorStatuses) {
  struct Case {
    std::string request;
    int status;
  };
  // "Connection: close" makes the server end the connection after its answer. Exchange reads until
  // then, so without it each row could wait for the server's idle time or for Exchange's own 10 s.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(Port()) + "\r\nConnection: close\r\n";
  // The sizes lie on both sides of the limit for one line: 8000 characters pass, in a query or a
  // header, while 9000 get 431.
  const std::string longQuery(8000, 'a');
  // Two such lines make about 16000 bytes, more than one line may have but still accepted, which
  // shows that the line limit is not applied to the head as a whole.
  const std::string twoLines = "X-A: " + std::string(8000, 'c') + "\r\nX-B: " + std::string(8000, 'c') + "\r\n";
  // Every line short enough, but all of them past 64 KiB.
  std::string manyLines;
  // Each line has 5 + 8000 + 2 = 8007 bytes, so nine make 72063, past 65536. Eight would make
  // 64056 and stay below it.
  for (int i = 0; i < 9; ++i) manyLines += "X-" + std::to_string(i) + ": " + std::string(8000, 'd') + "\r\n";
  for (const Case& c : std::vector<Case>{
           {"GET /nothing HTTP/1.1\r\n" + host + "\r\n",                                       404                                   },
           {"GET /api/nothing HTTP/1.1\r\n" + host + "\r\n",                                   404                                   },
           {"GET /../../etc/passwd HTTP/1.1\r\n" + host + "\r\n",                              404                                   },
           {"POST /api/report?count=3 HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 405                                   },
           {"PUT / HTTP/1.1\r\n" + host + "\r\n",                                              405                                   },
           {"DELETE /api/report HTTP/1.1\r\n" + host + "\r\n",                                 405                                   },
           {"HEAD / HTTP/1.1\r\n" + host + "\r\n",                                             405                                   },
           {"OPTIONS * HTTP/1.1\r\n" + host + "\r\n",                                          405                                   },
           {"BREW /pot HTTP/1.1\r\n" + host + "\r\n",                                          405                                   },
           {"GET /" + std::string(9000,                                                        'a') + " HTTP/1.1\r\n" + host + "\r\n", 431},
           {"GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(9000,                                                                                 'b') + "\r\n\r\n",                                                             431},
           {"GET / HTTP/1.1\r\n" + host + twoLines + "\r\n",                                                                              200                                                       },
           {"GET / HTTP/1.1\r\n" + host + manyLines + "\r\n", 431},
           {"GET /?" + longQuery + " HTTP/1.1\r\n" + host + "\r\n",                                                                              200                                                                                                                                    },
  }) {
    const HttpReply reply = Exchange(Port(), c.request);
    // Only the first 60 characters name the row, since some requests run to thousands.
    EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 60);
    // Error replies must carry these headers too, not only the 200s.
    ExpectSafetyHeaders(reply, c.request.substr(0, 60));
    // HTTP asks for an Allow header with every 405, listing the methods that the resource takes.
    if (c.status == 405) {
      EXPECT_EQ(reply.Header("Allow"), "GET");
    }
    if (c.status >= 400) {
      EXPECT_TRUE(reply.body.starts_with("{\"error\":\"")) << reply.body;
    }
  }
}

TEST_F(Serve, HostMustBeLocalhostOrTheBoundAddress) {
  const std::string port = std::to_string(Port());
  for (const auto& [host, status] : std::vector<std::pair<std::string, int>>{
           {"127.0.0.1:" + port,              200},
           {"127.0.0.1",                      200},
           {"localhost",                      200},
           {"LocalHost:" + port,              200},
           {"localhost:1",                    421},
           {"127.0.0.1:80",                   421},
           {"evil.example",                   421},
           {"evil.example:" + port,           421},
           {"localhost.evil.example:" + port, 421},
           {"127.0.0.2:" + port,              421},
           {"[::1]:" + port,                  421},
           {"",                               421},
  }) {
    // Built by hand because Get always sends "Host: localhost" with the right port. The target is
    // a valid one, so the status depends on the Host alone.
    const HttpReply reply =
        Exchange(Port(), "GET /api/report?count=1 HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.status, status) << "Host: " << host;
    ExpectSafetyHeaders(reply, host);
  }
  // No Host at all, or two.
  EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.0\r\n\r\n").status, 421);
  // The first Host would be accepted by itself; the second makes the request ambiguous, and it is
  // refused whichever comes first to mind as the real one.
  EXPECT_EQ(
      Exchange(Port(), "GET / HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\nConnection: close\r\n\r\n").status,
      421);
}

// The limit is tried from both sides: 5000 items are served and 5001 are not. A count is known
// before any item is drawn, while a value target shows only during the run whether it needs too
// many items, hence the two different messages.
TEST_F(Serve, ReportsPastTheItemLimitAreRefused) {
  // This server's limit is 5000 items.
  EXPECT_EQ(Get(Port(), "/api/report?count=5000&format=csv").status, 200);
  const HttpReply tooMany = Get(Port(), "/api/report?count=5001");
  EXPECT_EQ(tooMany.status, 413);
  EXPECT_EQ(ErrorOf(tooMany),
            "a report of 5001 items passes this server's limit of 5000 items (quorvane serve --max-items)");
  // A value no 5000 items reach: the report stops there and says so.
  const HttpReply value = Get(Port(), "/api/report?value=29999999&only=potions&modifier=1");
  // No part of the report is sent with status 200 first: the client gets the refusal alone.
  EXPECT_EQ(value.status, 413);
  EXPECT_EQ(ErrorOf(value),
            "the report stopped at this server's limit of 5000 items (quorvane serve --max-items), short of its "
            "target");
  // Then the next report is whole and right.
  EXPECT_EQ(Get(Port(), "/api/report?seed=7&count=3").body, CommandLine({"--seed", "7", "--count", "3"}).out);
}

// The request lacks the blank line that ends its head, so the server has to go on waiting until
// its own time limit.
TEST_F(Serve, IncompleteRequestsTimeOut) {
  const auto start = std::chrono::steady_clock::now();
  // Exchange waits 15 s, longer than the 10 s allowed below, so that it is the server's limit that
  // ends the wait and not the client's.
  const HttpReply reply = Exchange(Port(), "GET /api/report?count=1 HTTP/1.1\r\nHost: localhost\r\n", 15s);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(reply.status, 408);
  EXPECT_LT(took, 10s);
  // A connection that sends nothing is closed, with no answer.
  EXPECT_EQ(Exchange(Port(), "", 15s).status, 0);
  // `start` is not set anew, so the 20 s cover both exchanges together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Checks the page and the files it loads by their types and by a few marks in their text, not byte
// for byte, so the page can be edited freely.
TEST_F(Serve, ServesThePageAndItsFiles) {
  const HttpReply page = Get(Port(), "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<script src=\"page.js\""), std::string::npos);
  for (const auto& [file, type] : std::vector<std::pair<std::string, std::string>>{
           {"/page.js",     "text/javascript; charset=utf-8"},
           {"/page.css",    "text/css; charset=utf-8"       },
           {"/favicon.svg", "image/svg+xml"                 },
  }) {
    const HttpReply reply = Get(Port(), file);
    EXPECT_EQ(reply.status, 200) << file;
    EXPECT_EQ(reply.Header("Content-Type"), type) << file;
    EXPECT_FALSE(reply.body.empty()) << file;
    // Nothing is fetched from elsewhere (an SVG's namespace is a name, not a fetch).
    std::string body = reply.body;
    // The namespace with its two quotes is 28 characters long, and only its first occurrence is
    // taken out; a second one would be reported as an address.
    if (const std::size_t svg = body.find("\"http://www.w3.org/2000/svg\""); svg != std::string::npos)
      body.erase(svg, 28);
    // "//cdn" catches an address without a scheme, which the first two would miss.
    for (const std::string_view other : {"http://", "https://", "//cdn"}) {
      EXPECT_EQ(body.find(other), std::string::npos) << file << " names " << other;
    }
  }
}

// The same 200 reports are fetched twice, first in turn and then all at once. Each has a seed of
// its own, so a reply that went to the wrong client or mixed two requests' settings differs from
// the expected body.
TEST_F(Serve, ManyRequestsAtOnceAreAllAnsweredRight) {
  constexpr int Requests = 200;
  // One at a time first: what each must be.
  std::vector<std::string> expected(Requests);
  for (int i = 0; i < Requests; ++i) {
    expected[i] = Get(Port(), "/api/report?seed=" + std::to_string(i) + "&count=10&format=json").body;
  }
  // Ties the expected bodies to the command line with one sample, since otherwise both rounds
  // could be wrong in the same way.
  ASSERT_EQ(expected[7], CommandLine({"--seed", "7", "--count", "10", "--format", "json"}).out);
  std::vector<HttpReply> replies(Requests);
  std::vector<std::thread> clients;
  std::atomic<int> ready = 0;
  for (int i = 0; i < Requests; ++i) {
    // `i` is captured by value because the loop goes on changing it. Each thread writes only
    // replies[i], in a vector that is already at full size, so no lock is needed.
    clients.emplace_back([&, i] {
      // A starting gate: no thread sends before all 200 exist, so the requests really overlap
      // instead of following the order in which the threads were made.
      ++ready;
      while (ready < Requests) std::this_thread::yield();
      replies[i] = Get(Port(), "/api/report?seed=" + std::to_string(i) + "&count=10&format=json");
    });
  }
  // The replies may be read only after the joins; the checks are then made on the test's own
  // thread.
  for (std::thread& client : clients) client.join();
  for (int i = 0; i < Requests; ++i) {
    EXPECT_EQ(replies[i].status, 200) << i;
    EXPECT_EQ(replies[i].body, expected[i]) << i;
  }
}

TEST_F(Serve, IdleConnectionsGiveWayToNewOnes) {
  // More kept-alive connections than the server has threads (16, or two a
  // processor), each answered once and then idle: a new request is still
  // answered at once, not after their idle time.
  const int idle = static_cast<int>(std::max(16u, 2 * std::thread::hardware_concurrency())) + 8;
  // With 4 processors this is max(16, 8) + 8 = 24 connections, with 12 it is 24 + 8 = 32.
  std::vector<std::thread> holders;
  std::atomic<int> answered = 0;
  std::atomic<bool> release = false;
  for (int i = 0; i < idle; ++i) {
    holders.emplace_back([&] {
      // There is no "Connection: close" here: HTTP/1.1 then keeps the connection open after the
      // answer, which is the idle state wanted.
      const std::string request = "GET /api/report?count=1 HTTP/1.1\r\nHost: localhost\r\n\r\n";
      // Sends the request, then holds the connection open without a word.
      Exchange(Port(), request, 8s, request.size(), [&] {
        // Counts requests sent, not replies read, since Exchange reads only after this callback
        // returns. With `split` at the request's full length, nothing is left to send afterwards.
        ++answered;
        while (!release) std::this_thread::sleep_for(10ms);
      });
    });
  }
  while (answered < idle) std::this_thread::sleep_for(10ms);
  // Gives the server time to answer the last requests, so that the connections are idle and not
  // busy when the new one comes.
  std::this_thread::sleep_for(300ms);  // the requests are in and answered
  const auto start = std::chrono::steady_clock::now();
  // EXPECT and not ASSERT: leaving the test here would destroy threads that are not joined, which
  // ends the whole program.
  EXPECT_EQ(Get(Port(), "/api/report?seed=7&count=3").status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // Must come before the joins, or the holders would sleep in their callbacks for ever.
  release = true;
  for (std::thread& holder : holders) holder.join();
}

// Its own server each: these end it.
TEST(ServeStart, EndsOnASignalAfterTheRequestsInHand) {
  // Both signals must end the server in the same orderly way, and each round needs a new server
  // because the one before it is gone.
  for (const int signal : {SIGTERM, SIGINT}) {
    ServerProcess server;
    ASSERT_TRUE(server.Started()) << server.Errors();
    // Short requests all along, and a long report whose request is half sent when
    // the signal comes: it is still answered, whole.
    std::atomic<bool> stop = false;
    // The clients only count; the checks on these numbers follow once all threads are joined.
    std::atomic<int> answered = 0, wrong = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
      clients.emplace_back([&] {
        while (!stop) {
          const HttpReply reply = Get(server.Port(), "/api/report?seed=7&count=3");
          if (reply.status == 0) continue;  // refused once the listener is closed
          ++answered;
          // Seed 7 with 3 items has this total on the last line, so testing the end of the body
          // also shows that a reply was not cut short.
          if (reply.status != 200 || !reply.body.ends_with("Total Gold Piece Value:     3900\n")) ++wrong;
        }
      });
    }
    std::optional<int> status;
    std::thread stopper;
    // The text stops before the blank line that ends the head. Exchange is given that length as
    // `split`, so the callback runs while the server holds an unfinished request, and the missing
    // "\r\n" follows after it.
    const std::string request =
        "GET /api/report?seed=3&count=100000&format=json&explain HTTP/1.1\r\nHost: localhost\r\n";
    const HttpReply big = Exchange(server.Port(), request + "\r\n", 20s, request.size(), [&] {
      // Lets the server take up the connection and read the first part before the signal comes.
      std::this_thread::sleep_for(100ms);
      // Stop blocks until the server has ended, and the server waits for this very request. Called
      // in place it would hold back the rest of the request until its 20 s ran out, so it runs on
      // a thread of its own.
      stopper = std::thread([&] { status = server.Stop(signal, 20s); });
      // Time for the signal to be delivered and acted on before the request is completed.
      std::this_thread::sleep_for(300ms);
    });
    // The join also makes `status` readable here, since the other thread writes it.
    stopper.join();
    stop = true;
    for (std::thread& client : clients) client.join();
    // A server killed by the signal would give 128 plus its number, 143 for SIGTERM, and one that
    // had to be killed after 20 s gives no value.
    EXPECT_EQ(status, 0) << server.Errors();
    // Without this, the zero wrong replies below could simply mean that no client was ever
    // answered.
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(big.status, 200);
    // The request did not ask for it: HTTP/1.1 would keep the connection, but a server that is
    // ending closes it.
    EXPECT_EQ(big.Header("Connection"), "close");
    EXPECT_EQ(big.body, CommandLine({"--seed", "3", "--count", "100000", "--format", "json", "--explain"}).out);
    // Stop clears the process id but not the port, so the old address can still be tried; status 0
    // means nobody answered.
    EXPECT_EQ(Get(server.Port(), "/").status, 0) << "still listening";
  }
}

// The server and the command line read the same special tables, and every format is compared,
// because each has its own way of escaping such names.
TEST(ServeStart, TheDataFilesOwnBytesPassUnchanged) {
  // Names with a backslash, a quote, a tab and bytes above 127 (code page 437).
  ServerProcess server({"--data", QUORVANE_CP437_FIXTURE});
  ASSERT_TRUE(server.Started()) << server.Errors();
  for (const std::string format : {"text", "json", "csv", "markdown"}) {
    const HttpReply reply = Get(server.Port(), "/api/report?seed=5&count=30&explain&format=" + format);
    EXPECT_EQ(reply.status, 200) << format;
    EXPECT_EQ(
        reply.body,
        CommandLine({"--seed", "5", "--count", "30", "--explain", "--format", format}, QUORVANE_CP437_FIXTURE).out)
        << format;
  }
}

// The server mode must fail in the program's usual forms: the run-time error of the other modes
// for a missing file, one usage line with status 64 for bad arguments, and a run-time error naming
// the address when the port is taken.
TEST(ServeStart, FailsAsEveryModeDoes) {
  const TempDir dir;
  // A missing file: the run-time error of every mode.
  const e2e::Finished missing = RunWithoutTerminal(dir, {"serve", "--port", "0", "--data", "missing.dat"});
  // The batch run serves as the pattern, so the wording and status of the error are not repeated
  // here.
  const e2e::Finished batch = RunWithoutTerminal(dir, {"--count", "1", "--data", "missing.dat"});
  EXPECT_EQ(missing.status, batch.status);
  EXPECT_EQ(missing.err, batch.err);
  EXPECT_EQ(missing.out, "");
  // Usage errors.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"serve",        "--port", "65536"},
           {"serve",              "--bind",                "example.com"},
           {"serve", "--max-items","0"},
           {"serve", "--count",             "3"},
           {"serve",        "extra"      },
  }) {
    const e2e::Finished run = RunWithoutTerminal(dir, args);
    // args[1] names the row, so each row needs at least one argument after "serve".
    EXPECT_EQ(run.status, 64) << args[1];
    EXPECT_TRUE(e2e::OneUsageLine(run.err)) << run.err;
  }
  // A port another server holds.
  ServerProcess first;
  // The constructor returns after the start-up line, so by now the port is known and held.
  ASSERT_TRUE(first.Started());
  const e2e::Finished second =
      RunWithoutTerminal(dir, {"serve", "--port", std::to_string(first.Port()), "--data", QUORVANE_DATA_FILE});
  EXPECT_EQ(second.status, 98) << second.err;
  EXPECT_EQ(second.err, "Runtime error 98 at http://127.0.0.1:" + std::to_string(first.Port()) + "/.\n");
  // The failed second start must not have disturbed the server that holds the port.
  EXPECT_EQ(Get(first.Port(), "/api/report?count=1").status, 200);
}

// quorvane serve runs quorvane-serve from beside the program, or from the libexec
// folder an install puts it in; without either it says what is missing. A copy of
// the program in a folder of its own shows each place. The server program, when
// run, fails on the missing tables, which quorvane itself never reads for serve.
TEST(ServeStart, FindsItsServerProgramBesideItOrInstalled) {
  namespace fs = std::filesystem;
  // Where the copy of the server program is put. BesideNotExecutable puts one in both places, with
  // only the one beside the program unable to run.
  enum class Helper { None, Beside, Installed, BesideNotExecutable };
  struct Case {
    Helper helper;
    std::string err;  // "$D" stands for the copy's folder
  } const cases[] = {
      {Helper::None,
       "Runtime error 2 at quorvane-serve.\nNo quorvane-serve in $D/bin or $D/libexec/quorvane: quorvane serve runs "
       "it, "
       "and it is installed with quorvane.\n(exit status 2)"                                      },
      {Helper::Beside,              "Runtime error 2 at missing.dat.\n"                           },
      {Helper::Installed,           "Runtime error 2 at missing.dat.\n"                           },
      {Helper::BesideNotExecutable, "Runtime error 13 at $D/bin/quorvane-serve.\n(exit status 13)"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    // Resolves symbolic links in the temporary folder's path, so that the folder entered by cd and
    // the one put in for $D are the same text.
    const std::string root = fs::canonical(dir.Path()).string();
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "libexec/quorvane");
    fs::copy_file(QUORVANE_BINARY, dir / "bin/quorvane");
    if (c.helper == Helper::Beside || c.helper == Helper::BesideNotExecutable) {
      fs::copy_file(QUORVANE_SERVER_PROGRAM, dir / "bin/quorvane-serve");
    }
    if (c.helper == Helper::Installed || c.helper == Helper::BesideNotExecutable) {
      // In the last case this copy could run. The error expected there names the one in bin, which
      // shows that a file beside the program is used even when it cannot run, with no quiet change
      // to the installed one.
      fs::copy_file(QUORVANE_SERVER_PROGRAM, dir / "libexec/quorvane/quorvane-serve");
    }
    if (c.helper == Helper::BesideNotExecutable) {
      // Replaces the whole mode, so no execute permission remains for anyone.
      fs::permissions(dir / "bin/quorvane-serve", fs::perms::owner_read | fs::perms::owner_write);
    }
    // Errors are sent to standard output because ShellOutput collects only that; it adds the exit
    // status when it is not 0, which the first and last cases check.
    const std::string got =
        e2e::ShellOutput("cd '" + root + "' && bin/quorvane serve --port 0 --data missing.dat 2>&1");
    std::string want = c.err;
    // The search goes on after the text put in, so the folder's own name is never searched again.
    // The first case has $D twice.
    for (std::size_t at = 0; (at = want.find("$D", at)) != std::string::npos; at += root.size()) {
      want.replace(at, 2, root);
    }
    // Compares only the beginning, since the two cases with a working server program leave out the
    // exit status line that follows.
    EXPECT_TRUE(got.starts_with(want)) << got << "\nwanted: " << want;
  }
}

}  // namespace
}  // namespace quorvane::server_test
