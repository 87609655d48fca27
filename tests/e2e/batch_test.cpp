// Batch reports as a script runs them: text and JSON on standard output, the options that
// shape them, usage errors, and failures to write or to find the data file.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

// Starts the program with standard output on `stdout_fd`, or closed when that is
// negative, and standard error into the file "stderr.txt" of `dir`. SIGPIPE is back at
// its default, as in a shell pipeline, so a program that does not handle it is killed by it.
// `file_size_limit` is the limit on the size of files written, as `ulimit -f` sets it.
pid_t Spawn(const TempDir& dir, std::vector<std::string> args, int stdout_fd, rlim_t file_size_limit = RLIM_INFINITY) {
  args.insert(args.begin(), {QUORVANE_BINARY, "--data", QUORVANE_DATA_FILE});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string err_path = (dir / "stderr.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{file_size_limit, file_size_limit};
    if (file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0) _exit(127);
    dup2(in, 0);
    if (stdout_fd < 0) {
      close(1);
    } else {
      dup2(stdout_fd, 1);
    }
    dup2(err, 2);
    setsid();
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status, 128 + signal when killed, -1 when it had to be killed after `timeout`.
int WaitForStatus(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wstatus = 0;
  for (;;) {
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// The raw values of every `"key":` in a flat JSON text: a string without its quotes, or a
// number. Enough for documents whose texts hold no escaped quotes.
std::vector<std::string> JsonValues(std::string_view json, std::string_view key) {
  // Appended, as g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + std::string.
  std::string marker = "\"";
  marker += key;
  marker += "\":";
  std::vector<std::string> values;
  for (std::size_t at = json.find(marker); at != std::string_view::npos; at = json.find(marker, at + 1)) {
    std::size_t start = at + marker.size();
    std::size_t end;
    if (json[start] == '"') {
      ++start;
      end = json.find('"', start);
    } else {
      end = json.find_first_of(",}]", start);
    }
    values.emplace_back(json.substr(start, end - start));
  }
  return values;
}

long long Sum(const std::vector<std::string>& numbers) {
  long long sum = 0;
  for (const auto& n : numbers) sum += std::stoll(n);
  return sum;
}

// A valued report line is its item text, padded to 58 characters when shorter, then the
// value column.
std::string ValuedStart(const std::string& text) { return Padded(text, 58) + "Gp. Value: "; }

TEST(Batch, CountReportIsRepeatableAndWellFormed) {
  TempDir dir;
  const Finished first = RunShipped(dir, {"--seed", "1", "--count", "3"});
  const Finished again = RunShipped(dir, {"--seed", "1", "--count", "3"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(first.out, again.out);

  Report report;
  ASSERT_TRUE(ParseReport(first.out, "\n", &report));
  ASSERT_EQ(report.items.size(), 3u);
  long long sum = 0;
  for (const auto& item : report.items) {
    const auto value = ValueColumn(item);
    ASSERT_TRUE(value) << item;
    sum += *value;
  }
  EXPECT_EQ(report.total, sum) << first.out;
}

TEST(Batch, JsonIsOneDocumentOfTheSameItems) {
  TempDir dir;
  const Finished text = RunShipped(dir, {"--seed", "1", "--count", "3", "--modifier", "100"});
  const Finished json = RunShipped(dir, {"--seed", "1", "--count", "3", "--modifier", "100", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const std::string& doc = json.out;
  EXPECT_TRUE(doc.starts_with("{\"items\":[{")) << doc;
  EXPECT_TRUE(doc.ends_with("}\n")) << doc;
  EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 1) << doc;
  EXPECT_NE(doc.find("],\"count\":3,"), std::string::npos) << doc;

  const auto totals = JsonValues(doc, "total_gp");
  ASSERT_EQ(totals.size(), 1u) << doc;
  const auto values = JsonValues(doc, "value_gp");
  ASSERT_EQ(values.size(), 3u) << doc;
  EXPECT_EQ(Sum(values), std::stoll(totals[0])) << doc;
  ASSERT_EQ(JsonValues(doc, "category").size(), 3u) << doc;
  ASSERT_EQ(JsonValues(doc, "table").size(), 3u) << doc;
  ASSERT_EQ(JsonValues(doc, "row").size(), 3u) << doc;

  // The same seed draws the same items in both formats.
  Report report;
  ASSERT_TRUE(ParseReport(text.out, "\n", &report));
  EXPECT_EQ(std::stoll(totals[0]), report.total);
  const auto texts = JsonValues(doc, "text");
  ASSERT_EQ(texts.size(), report.items.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(report.items[i].starts_with(ValuedStart(texts[i]))) << report.items[i] << "\n" << texts[i];
    EXPECT_EQ(values[i], std::to_string(*ValueColumn(report.items[i])));
  }
}

TEST(Batch, ValueReportStopsWithTheItemThatPassesTheTarget) {
  TempDir dir;
  const Finished run = RunShipped(dir, {"--seed", "2", "--value", "1000", "--modifier", "100"});
  ASSERT_EQ(run.status, 0) << run.err;
  Report report;
  ASSERT_TRUE(ParseReport(run.out, "\n", &report));
  ASSERT_FALSE(report.items.empty());
  EXPECT_GT(report.total, 1000);
  const auto last = ValueColumn(report.items.back());
  ASSERT_TRUE(last);
  EXPECT_LE(report.total - *last, 1000) << "went on after passing the target\n" << run.out;
}

TEST(Batch, NoValuesLeavesTheSameItemsWithoutTheColumn) {
  TempDir dir;
  const Finished valued = RunShipped(dir, {"--seed", "4", "--count", "10"});
  const Finished bare = RunShipped(dir, {"--seed", "4", "--count", "10", "--no-values"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  Report with;
  Report without;
  ASSERT_TRUE(ParseReport(valued.out, "\n", &with));
  ASSERT_TRUE(ParseReport(bare.out, "\n", &without));
  ASSERT_EQ(without.items.size(), 10u);
  EXPECT_EQ(without.total, with.total);
  for (std::size_t i = 0; i < without.items.size(); ++i) {
    EXPECT_EQ(without.items[i].find("Gp. Value: "), std::string::npos) << without.items[i];
    EXPECT_TRUE(with.items[i].starts_with(ValuedStart(without.items[i]))) << with.items[i] << "\n" << without.items[i];
  }
}

struct Selection {
  const char* name;
  std::vector<std::string> args;
  std::set<std::string> categories;  // the only categories allowed
};

void PrintTo(const Selection& c, std::ostream* os) { *os << c.name; }

class CategorySelection : public ::testing::TestWithParam<Selection> {};

TEST_P(CategorySelection, GivesOnlyTheCategoriesSwitchedOn) {
  const Selection& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--seed", "9", "--count", "40", "--format", "json"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished run = RunShipped(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto categories = JsonValues(run.out, "category");
  ASSERT_GE(categories.size(), 40u) << run.out;
  for (const auto& category : categories) {
    EXPECT_TRUE(c.categories.contains(category)) << category << " in\n" << run.out;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Batch, CategorySelection,
    ::testing::Values(
        Selection{"OnlyPotions", {"--only", "potions"}, {"potions"}},
        Selection{"OnlyByNumberAndName", {"--only=1,rings"}, {"potions", "rings"}},
        Selection{"ExcludeAllButOne", {"--exclude", "potions,2,rings,4,misc-magic,armor,7"}, {"misc-weapons"}}),
    [](const ::testing::TestParamInfo<Selection>& param) { return std::string(param.param.name); });
// clang-format on

struct Misuse {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const Misuse& c, std::ostream* os) { *os << c.name; }

class UsageError : public ::testing::TestWithParam<Misuse> {};

TEST_P(UsageError, ExitsWith64AndOneLineOnStandardError) {
  const Misuse& c = GetParam();
  TempDir dir;
  const Finished run = RunShipped(dir, c.args);
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(OneUsageLine(run.err));
  EXPECT_EQ(run.out, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Batch, UsageError,
                         ::testing::Values(
                             Misuse{"UnknownOption", {"--count", "3", "--colour"}},
                             Misuse{"CountNotANumber", {"--count", "x"}},
                             Misuse{"CountWithValue", {"--count", "5", "--value", "10"}},
                             Misuse{"UnknownCategory", {"--count", "3", "--only", "nothing"}},
                             Misuse{"EveryCategoryOff", {"--count", "3", "--only", "potions", "--exclude", "potions"}},
                             Misuse{"NegativeSeed", {"--seed", "-1", "--count", "3"}},
                             Misuse{"SeedBeyond32Bits", {"--seed", "4294967296", "--count", "3"}},
                             Misuse{"ModifierZero", {"--modifier", "0", "--count", "3"}},
                             Misuse{"ModifierRoundingAbove1000", {"--modifier", "1000.5", "--count", "3"}},
                             Misuse{"UnknownFormat", {"--count", "3", "--format", "xml"}},
                             Misuse{"BudgetZero", {"--budget", "0"}},
                             Misuse{"BudgetWithCount", {"--budget", "500", "--count", "3"}},
                             Misuse{"ToleranceOf100", {"--budget", "500", "--tolerance", "100"}},
                             Misuse{"ToleranceWithoutBudget", {"--value", "500", "--tolerance", "2"}},
                             Misuse{"OneShare", {"--count", "3", "--split", "1"}},
                             Misuse{"SplitWithoutReport", {"--split", "3"}},
                             Misuse{"GroupExplained", {"--count", "3", "--group", "--explain"}}),
                         [](const ::testing::TestParamInfo<Misuse>& param) { return std::string(param.param.name); });
// clang-format on

TEST(Batch, FullDiskIsRuntimeError28) {
  TempDir dir;
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const pid_t pid = Spawn(dir, {"--count", "10"}, full);
  close(full);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForStatus(pid), 28);
  const std::string err = dir.ReadFile("stderr.txt");
  EXPECT_NE(err.find("Runtime error 28 at standard output.\n"), std::string::npos) << err;
}

TEST(Batch, ClosedPipeIsRuntimeError32NotADeathBySignal) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);  // the child must not hold the read end
  const pid_t pid = Spawn(dir, {"--count", "1000000"}, fds[1]);
  close(fds[1]);
  ASSERT_GT(pid, 0);
  // Read the first bytes, as `head -c 10` does, then go away.
  std::string got;
  char buf[10];
  while (got.size() < sizeof buf) {
    const ssize_t n = read(fds[0], buf, sizeof buf - got.size());
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  EXPECT_EQ(got, "Magical Tr");
  EXPECT_EQ(WaitForStatus(pid), 32) << "128 + 13 is death by SIGPIPE";
  const std::string err = dir.ReadFile("stderr.txt");
  EXPECT_NE(err.find("Runtime error 32 at standard output.\n"), std::string::npos) << err;
}

// A file-size limit (`ulimit -f 100`) makes a write fail: error 27 and its message,
// not a death by SIGXFSZ.
TEST(Batch, FileSizeLimitIsRuntimeError27) {
  TempDir dir;
  const int out = open((dir / "report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  const pid_t pid = Spawn(dir, {"--count", "100000"}, out, 100 * 512);
  close(out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForStatus(pid), 27) << "128 + 25 is death by SIGXFSZ";
  const std::string err = dir.ReadFile("stderr.txt");
  EXPECT_NE(err.find("Runtime error 27 at standard output.\n"), std::string::npos) << err;
  EXPECT_EQ(dir.ReadFile("report.txt").size(), 100u * 512) << "the report up to the limit is kept";
}

// How the program ended: its own exit status, or nothing when a signal killed it or it
// had to be killed after `timeout`.
std::optional<int> OwnExitStatus(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(wstatus)) return std::nullopt;
  return WEXITSTATUS(wstatus);
}

// Reads the pipe until `enough` bytes have come (all of it to its end when 0).
void ReadPipe(int fd, std::string& got, std::size_t enough = 0) {
  char buf[65536];
  while (enough == 0 || got.size() < enough) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// An ending signal ends a batch report as it ends the printer run: with its own exit
// status 128 + N, and what it has made so far written out up to the last whole line,
// not lost in its buffer; on a pipe that is read and on a file alike (a file is written
// in pieces cut anywhere in a line, so the piece being made must go out too).
TEST(Batch, EndingSignalsKeepWhatTheReportHasWritten) {
  for (const bool toFile : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (toFile ? " to a file" : " to a pipe"));
      TempDir dir;
      std::string got;
      if (toFile) {
        const auto path = dir / "report.txt";
        const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        const pid_t pid = Spawn(dir, {"--count", "2000000000"}, out);
        close(out);
        ASSERT_GT(pid, 0);
        std::error_code error;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::file_size(path, error) < 3000000 && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, sig);
        EXPECT_EQ(OwnExitStatus(pid), 128 + sig) << "killed by the signal, or no end";
        got = dir.ReadFile("report.txt");
      } else {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = Spawn(dir, {"--count", "2000000000"}, fds[1]);
        close(fds[1]);
        ASSERT_GT(pid, 0);
        ReadPipe(fds[0], got, 200000);
        kill(pid, sig);
        ReadPipe(fds[0], got);
        close(fds[0]);
        EXPECT_EQ(OwnExitStatus(pid), 128 + sig) << "killed by the signal, or no end";
      }
      ASSERT_TRUE(got.starts_with("Magical Treasure\n\n")) << got.substr(0, 100);
      ASSERT_TRUE(got.ends_with('\n')) << got.substr(got.size() - 100);
      // Every line after the heading is a whole item line.
      for (std::size_t at = 18, end; at < got.size(); at = end + 1) {
        end = got.find('\n', at);
        const std::string_view line(got.data() + at, end - at);
        const std::size_t value = line.rfind("Gp. Value: ");
        ASSERT_TRUE(value != std::string_view::npos && line.size() == value + 18) << "at byte " << at << ": " << line;
      }
    }
  }
}

// While nothing reads the report, a signal still ends it at once, in the write that waits.
TEST(Batch, EndingSignalEndsAReportWhoseReaderTakesNothing) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const pid_t pid = Spawn(dir, {"--count", "2000000000", "--format", "json"}, fds[1]);
  close(fds[1]);
  ASSERT_GT(pid, 0);
  std::string got;
  ReadPipe(fds[0], got, 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the pipe fills up and the write waits
  kill(pid, SIGTERM);
  EXPECT_EQ(OwnExitStatus(pid, std::chrono::seconds(5)), 128 + SIGTERM);
  close(fds[0]);
}

// --help and --version report a failed write like every other write.
struct Unwritable {
  const char* name;
  const char* option;
  bool closed;  // standard output closed; otherwise it is /dev/full
  int status;
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableOutput, IsARuntimeError) {
  const Unwritable& c = GetParam();
  TempDir dir;
  const int out = c.closed ? -1 : open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_TRUE(c.closed || out >= 0);
  const pid_t pid = Spawn(dir, {c.option}, out);
  if (out >= 0) close(out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForStatus(pid), c.status);
  const std::string err = dir.ReadFile("stderr.txt");
  EXPECT_EQ(err, "Runtime error " + std::to_string(c.status) + " at standard output.\n");
}

INSTANTIATE_TEST_SUITE_P(Batch, UnwritableOutput,
                         ::testing::Values(Unwritable{"HelpToFullDisk", "--help", false, 28},
                                           Unwritable{"VersionToFullDisk", "--version", false, 28}),
                         [](const ::testing::TestParamInfo<Unwritable>& param) {
                           return std::string(param.param.name);
                         });

// A standard output that is closed at the start is /dev/null: what goes there is lost
// as a shell's >/dev/null would lose it, and no file opened later (the data file) takes
// its number and gets written to.
class ClosedOutput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ClosedOutput, IsNullOutput) {
  TempDir dir;
  const pid_t pid = Spawn(dir, GetParam(), -1);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForStatus(pid), 0);
  EXPECT_EQ(dir.ReadFile("stderr.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Batch, ClosedOutput,
                         ::testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"--count", "3"},
                                           std::vector<std::string>{"--check", "--format", "json"}));

// A path or an argument that holds escape sequences reaches the terminal escaped, in
// every message that shows it; a title-setting sequence would otherwise retitle it.
TEST(Batch, MessagesShowPathsAndArgumentsEscaped) {
  TempDir dir;
  const std::string evil = "\x1b]2;PWNED\a";
  const std::string shown = "\\e]2;PWNED\\x07";
  dir.WriteFile(evil + ".dat", "101\r\nBroken\r\nx\r\n");
  std::filesystem::copy_file(QUORVANE_DATA_FILE, dir / ("good" + evil + ".dat"));
  const std::string at = dir.Path().string() + "/";
  struct Case {
    const char* What;
    std::vector<std::string> Args;
    int Status;
    std::string Says;  // on standard error, or standard output for a check that loads
  };
  const std::vector<Case> cases = {
      {"a missing data file",
       {"--data", at + "no" + evil, "--count", "1"},
       2,                                                           "Runtime error 2 at " + at + "no" + shown + ".\n"                                          },
      {"the reader's detail",
       {"--data", at + evil + ".dat", "--check"},
       106,                                                         "Runtime error 106 at " + at + shown + ".dat:3.\n" + at + shown + ".dat:3: a value must be"},
      {"the Data file line",
       {"--data", at + "good" + evil + ".dat", "--check"},
       0,                                                           "Data file: " + at + "good" + shown + ".dat\n"                                             },
      {"a bad number",        {"--seed", evil, "--count", "1"}, 64, "not \"" + shown + "\"\n"                                                                  },
      {"an unknown option",   {"--" + evil},                    64, "unknown option --" + shown                                                                },
      {"an argument",         {"--count", "1", evil},           64, "unexpected argument \"" + shown + "\""                                                    },
  };
  for (const Case& c : cases) {
    const Finished run = RunWithoutTerminal(dir, c.Args);
    EXPECT_EQ(run.status, c.Status) << c.What << ": " << run.err;
    const std::string& said = c.Status == 0 ? run.out : run.err;
    EXPECT_NE(said.find(c.Says), std::string::npos) << c.What << ": " << said;
    EXPECT_EQ((run.err + (c.Status == 0 ? run.out : "")).find_first_of("\x1b\a"), std::string::npos)
        << c.What << ": a raw control character";
  }
}

TEST(Batch, MissingDataFileIsRuntimeError2) {
  TempDir dir;
  const Finished run = RunWithoutTerminal(dir, {"--data", "missing.dat", "--count", "3"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Runtime error 2 at missing.dat."), std::string::npos) << run.err;
}

TEST(Batch, CheckSummarisesTheShippedData) {
  TempDir dir;
  const Finished run = RunShipped(dir, {"--check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("21 tables"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("63 of 63"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace quorvane::e2e
