// The data file as the program meets it: --check's line saying what is wrong, an
// endless file refused, a FIFO that keeps the program waiting through a resize, and
// an ending signal while a FIFO's writer sends nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

std::string ShippedData() {
  std::ifstream in(QUORVANE_DATA_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DataFile, CheckSaysWhatTheReaderExpectedAndFound) {
  TempDir dir;
  // Line 12 holds the first value, written with a decimal comma.
  dir.WriteFile("bad.dat", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n31\r\nFirst\r\n4,5\r\n");
  const Finished check = RunWithoutTerminal(dir, {"--check", "--data", "bad.dat"});
  EXPECT_EQ(check.status, 106);
  EXPECT_EQ(check.err,
            "Runtime error 106 at bad.dat:12.\n"
            "bad.dat:12: a value must be a number such as 4.0 or -7; found \"4,5\"\n");
  // A report gives the run-time error alone, as it always has.
  const Finished report = RunWithoutTerminal(dir, {"--count", "1", "--data", "bad.dat"});
  EXPECT_EQ(report.status, 106);
  EXPECT_EQ(report.err, "Runtime error 106 at bad.dat:12.\n");
}

TEST(DataFile, CheckTellsHowToConvertLineFeedsAlone) {
  TempDir dir;
  std::string unix = ShippedData();
  std::erase(unix, '\r');
  dir.WriteFile("unix.dat", unix);
  const Finished check = RunWithoutTerminal(dir, {"--check", "--data", "unix.dat"});
  EXPECT_EQ(check.status, 106);
  EXPECT_NE(check.err.find("\nunix.dat:1: lines must end with CR LF"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("unix2dos or sed 's/$/\\r/'\n"), std::string::npos) << check.err;
}

TEST(DataFile, AnEndlessFileIsRefusedAtOnce) {
  TempDir dir;
  const Finished check = RunWithoutTerminal(dir, {"--check", "--data", "/dev/zero"});
  EXPECT_EQ(check.status, 106);
  EXPECT_EQ(check.err.substr(0, check.err.find('\n')), "Runtime error 106 at /dev/zero:1.");
}

// The program waits in the open of a FIFO for its writer; a resize in that time is
// no error, and the tables load once the writer comes.
TEST(DataFile, AResizeWhileAFifoIsOpenedIsNoError) {
  TmuxSession s;
  const std::string fifo = (s.Dir() / "fifo.dat").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(s.Start({"--printer", (s.Dir() / "Lpt1").string(), "--data", fifo}));
  const auto in_open = [&s] { return s.WaitChannel() == "wait_for_partner"; };
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return in_open(); }, "the open of the data FIFO"));
  constexpr std::pair<int, int> kSizes[] = {
      {100, 30},
      {80,  25}
  };
  for (const auto& [cols, rows] : kSizes) {
    const long long sleeps = s.ProgramSleeps();
    ASSERT_GE(sleeps, 0);
    s.Resize(cols, rows);
    // Woken by the resize's signal and back in the same open: the wait goes on.
    ASSERT_TRUE(s.WaitFor(
        [&](const Screen&) { return s.ProgramSleeps() > sleeps && in_open(); },
        "the open of the data FIFO again after the resize to " + std::to_string(cols) + "x" + std::to_string(rows)));
  }
  ASSERT_FALSE(s.ExitStatus().has_value()) << s.Capture().Row(1);
  // Read and write: this open never waits, even for a program that has gone.
  const int fd = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string data = ShippedData();
  EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  close(fd);
  ASSERT_TRUE(s.WaitFor(kOptionPrompt));
  s.Type("14");
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// A writer that sends nothing holds the program in the read of the data FIFO; an
// ending signal there ends it at once with 128 + the signal, not as a data-file error.
class EndWhileReadingData : public ::testing::TestWithParam<Ending> {};

TEST_P(EndWhileReadingData, FifoWhoseWriterSendsNothing) {
  TmuxSession s;
  const std::string fifo = (s.Dir() / "fifo.dat").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read and write, so the program's open finds a writer at once.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_NO_FATAL_FAILURE(s.Start({"--printer", (s.Dir() / "Lpt1").string(), "--data", fifo}));
  const auto in_read = [&s] {
    const std::string channel = s.WaitChannel();
    return channel.ends_with("pipe_read") || channel.ends_with("pipe_wait");
  };
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return in_read(); }, "the read of the data FIFO"));
  ASSERT_TRUE(SendEnding(s, GetParam()));
  EXPECT_EQ(s.WaitForExit(1s), 128 + GetParam().signal);
  EXPECT_TRUE(s.TerminalRestored());
  close(writer);
}

INSTANTIATE_TEST_SUITE_P(DataFile, EndWhileReadingData, ::testing::ValuesIn(kEndings), EndingName);

}  // namespace
}  // namespace quorvane::e2e
