// Signals while a report runs and while the printer waits: Ctrl-C, Ctrl-\, SIGTERM and
// SIGHUP end the program at once with 128 + the signal and the terminal as it was;
// Ctrl-Z gives the terminal back and fg lets the run go on to the same report; a
// printer whose reader goes away is a run-time error, not a death by SIGPIPE.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

constexpr int kEndless = 2000000000;  // hours of items: a run that only a signal ends

std::uintmax_t FileSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

::testing::AssertionResult WaitForPrinterToGrow(TmuxSession& s, std::uintmax_t beyond) {
  const auto path = s.Dir() / "Lpt1";
  return s.WaitFor([&](const Screen&) { return FileSize(path) > beyond; },
                   "the printer file to grow beyond " + std::to_string(beyond) + " bytes");
}

// A FIFO as the printer, read by the test: it can take the report, stop taking it so
// that the run waits in a write, or go away.
class PrinterPipe {
 public:
  explicit PrinterPipe(const std::filesystem::path& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opened without waiting, so the program's open finds a reader at once.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
  }
  ~PrinterPipe() { Close(); }
  PrinterPipe(const PrinterPipe&) = delete;
  PrinterPipe& operator=(const PrinterPipe&) = delete;

  // Appends what is in the pipe now, at most `limit` bytes.
  void Take(std::size_t limit = ~std::size_t{0}) {
    char buf[65536];
    while (limit > 0) {
      const ssize_t n = read(fd_, buf, std::min(sizeof buf, limit));
      if (n <= 0) return;
      got_.append(buf, static_cast<std::size_t>(n));
      limit -= static_cast<std::size_t>(n);
    }
  }
  // Bytes written and not yet taken.
  int Unread() const {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  const std::string& Got() const { return got_; }

 private:
  int fd_ = -1;
  std::string got_;
};

class EndDuringRun : public ::testing::TestWithParam<Ending> {};

// A printer run reads no key: it must look for the signal itself. What it wrote stays
// in the file, whole lines only and no footer.
TEST_P(EndDuringRun, PrinterRun) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "1"})));
  ASSERT_TRUE(AskForItems(s, kEndless));
  ASSERT_TRUE(WaitForPrinterToGrow(s, 1000));
  ASSERT_TRUE(SendEnding(s, GetParam()));
  ASSERT_EQ(s.WaitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(s.TerminalRestored());
  const std::string printed = s.Dir().ReadFile("Lpt1");
  EXPECT_TRUE(printed.starts_with("Magical Treasure\r\n\r\n")) << printed.substr(0, 200);
  EXPECT_TRUE(printed.ends_with("\r\n")) << printed.substr(printed.size() - 200);
  EXPECT_EQ(printed.find("Number of Items"), std::string::npos);
}

// A console run waits for a key at each full page.
TEST_P(EndDuringRun, ConsoleRun) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "1"})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "10"));
  ASSERT_TRUE(AskForItems(s, kEndless));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return RowIs(scr, kPromptRow, kPause); }, "the first page pause"));
  ASSERT_TRUE(SendEnding(s, GetParam()));
  ASSERT_EQ(s.WaitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(s.TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(RunSignals, EndDuringRun, ::testing::ValuesIn(kEndings), EndingName);

// Ctrl-Z while the run makes items: the shell gets the terminal, the run stands still,
// and after fg the screen is back and the run goes on until Ctrl-C ends it.
TEST(RunSignals, StopDuringARunAndFgGoOn) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.StartInShell(Args(s, {"--seed", "2"})));
  ASSERT_TRUE(AskForItems(s, kEndless));
  ASSERT_TRUE(WaitForPrinterToGrow(s, 1000));
  ASSERT_TRUE(s.Suspend());
  const auto stopped_at = FileSize(s.Dir() / "Lpt1");

  s.Continue();
  ASSERT_TRUE(s.WaitFor(
      [](const Screen& scr) {
        return scr.Contains(std::string(kCountPrompt) + std::to_string(kEndless)) && scr.Contains("╔");
      },
      "the screen drawn again after fg"));
  ASSERT_TRUE(WaitForPrinterToGrow(s, stopped_at));
  s.Press("C-c");
  ASSERT_NO_FATAL_FAILURE(s.RecordStatusFromShell());
  EXPECT_EQ(s.WaitForExit(), 130);
  EXPECT_TRUE(s.TerminalRestored());
}

// Ctrl-Z while the run waits for a printer that takes nothing; after fg the run ends
// with the very report that a run of the same seed gives without a stop.
TEST(RunSignals, StopWhileThePrinterWaitsAndFgGiveTheSameReport) {
  TmuxSession s;
  PrinterPipe printer(s.Dir() / "Lpt1");
  ASSERT_NO_FATAL_FAILURE(s.StartInShell(Args(s, {"--seed", "11"})));
  ASSERT_TRUE(AskForItems(s, 3000));  // far more than a pipe holds
  // The pipe is full: the run waits in a write. Each of the pipe's 16 pages may
  // keep less than a line unused, as a line that does not fit starts a new page.
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return printer.Unread() > 65536 - 16 * 128; }, "a full printer pipe"));
  ASSERT_TRUE(s.Suspend());

  s.Continue();
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return scr.Contains("╔"); }, "the screen drawn again after fg"));
  ASSERT_TRUE(s.WaitFor(
      [&](const Screen&) {
        printer.Take();
        return ParseReport(printer.Got(), "\r\n", nullptr);
      },
      "the whole report through the pipe", 20s));
  EXPECT_EQ(printer.Got(), BatchReport(s.Dir(), {"--seed", "11", "--count", "3000"}));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  ASSERT_NO_FATAL_FAILURE(s.RecordStatusFromShell());
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

// A printer whose reader goes away mid-run: "Runtime error 32" and a sane terminal.
TEST(RunSignals, PrinterPipeClosedEarlyIsRuntimeError32) {
  TmuxSession s;
  PrinterPipe printer(s.Dir() / "Lpt1");
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(AskForItems(s, 100000));
  ASSERT_TRUE(s.WaitFor(
      [&](const Screen&) {
        printer.Take(10 - printer.Got().size());
        return printer.Got().size() == 10;
      },
      "the first bytes of the report"));
  printer.Close();
  ASSERT_EQ(s.WaitForExit(), 32) << "128 + 13 is death by SIGPIPE";
  EXPECT_TRUE(s.TerminalRestored());
  const std::string message = "Runtime error 32 at " + (s.Dir() / "Lpt1").string() + ".";
  EXPECT_TRUE(s.Capture().Contains(message)) << message << "\n" << s.Capture().Dump();
}

// A printer FIFO that nobody reads yet holds the start-up in its open: a resize there is
// no error, and the program goes on once a reader comes; Ctrl-C there ends it.
TEST(RunSignals, WaitingForThePrinterSurvivesAResize) {
  TmuxSession s;
  const auto path = s.Dir() / "Lpt1";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return s.WaitChannel() == "wait_for_partner"; }, "the printer's open"));
  s.Resize(90, 30);
  s.Resize(80, 25);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WaitForMenu(s));
  close(reader);
  EXPECT_EQ(s.ExitStatus(), std::nullopt);
}

TEST(RunSignals, CtrlCWhileWaitingForThePrinterEndsTheProgram) {
  TmuxSession s;
  const auto path = s.Dir() / "Lpt1";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return s.WaitChannel() == "wait_for_partner"; }, "the printer's open"));
  s.Resize(90, 30);
  s.Press("C-c");
  EXPECT_EQ(s.WaitForExit(), 130);
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace quorvane::e2e
