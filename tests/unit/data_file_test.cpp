// The data file read as a stream: the same result as reading it whole, whatever
// the cut or the size of the reads; a pipe left open after table 21; the size
// bound; interrupted opens and reads; the detail line for the table author.

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::FileWith;
using testing::Lines;

// The reader as it was before it streamed: the whole file in memory, cut at the
// first Ctrl-Z. The stream reader must give what this gives.
class WholeFileChars final : public common::CharSource {
 public:
  WholeFileChars(std::string name, std::string contents) : name_(std::move(name)), contents_(std::move(contents)) {
    if (const auto end = contents_.find(static_cast<char>(common::CtrlZ)); end != std::string::npos)
      contents_.resize(end);
  }
  int Peek() override {
    return position_ < contents_.size() ? static_cast<unsigned char>(contents_[position_]) : common::EndOfInput;
  }
  int Get() override {
    const int c = Peek();
    if (c == common::EndOfInput) return c;
    ++position_;
    if (c == '\r') {
      ++line_;
      if (Peek() == '\n') ++position_;
    }
    return c;
  }
  void SkipLine() override {
    for (int c = Get(); c != common::EndOfInput && c != '\r'; c = Get()) {
    }
  }
  std::string Location() const override { return name_ + ":" + std::to_string(line_); }

 private:
  std::string name_;
  std::string contents_;
  std::size_t position_ = 0;
  int line_ = 1;
};

// How a load ended: the status (0 when it loaded), the message, the detail and
// every row.
struct Outcome {
  int Status = 0;
  std::string Message;
  std::string Detail;
  std::string Rows;
  // The detail aside, which the whole-file reader did not have.
  bool operator==(const Outcome& other) const {
    return Status == other.Status && Message == other.Message && Rows == other.Rows;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "status " << o.Status << " \"" << o.Message << "\" rows " << o.Rows.size() << " bytes";
}

std::string AllRows() {
  std::string rows;
  for (int t = 1; t <= tables::TableCount; ++t) {
    for (int r = 1; r <= tables::MaxRows; ++r) {
      const auto& row = tables::ItemTables[t][r];
      rows += std::to_string(row.Threshold) + "|" + row.Name + "|" + std::to_string(row.Value) + "\n";
    }
  }
  return rows;
}

Outcome OutcomeOf(const std::function<void()>& load) {
  Outcome outcome;
  try {
    load();
  } catch (const common::ProgramEnd& end) {
    outcome.Status = end.Status;
    outcome.Message = end.Message;
    outcome.Detail = end.Detail;
  }
  outcome.Rows = AllRows();
  return outcome;
}

// A small valid file with what the reader must get right at any cut: blank lines
// and comments, a hex threshold, a long name, a lone line feed and a lone carriage
// return, a refinement code, and text after table 21 ended by Ctrl-Z.
std::string SmallValidFile() {
  std::string text = "\r\n  31 comment\r\n" + std::string(55, 'n') + "\r\n\r\n 4.0 gp\r\n";
  text += Lines({"$3D", "Second\nhalf", "-7", "101", "Third", "2.5e1"});
  text += "88\rA\r\n1\r\n101\r\nLast of two\r\n-1\r\n";
  for (int t = 3; t <= tables::TableCount; ++t) text += Lines({"101", "T" + std::to_string(t), std::to_string(t)});
  return text + "12abc\r\n\x1a junk";
}

std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("quorvane-data-test-" + std::to_string(getpid()) + "-" + name);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class DataFileTest : public testing::Fresh {
 protected:
  // Loads the named file through the program's own path.
  Outcome LoadFile(const std::string& name) {
    tables::DataFileName = name;
    return OutcomeOf([] { tables::LoadItemTables(); });
  }
};

TEST_F(DataFileTest, ACutAtEveryByteGivesWhatTheWholeFileReaderGave) {
  const std::string file = SmallValidFile();
  const auto path = TempPath("cut.dat");
  int loaded = 0;
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    const std::string bytes = file.substr(0, cut);
    const Outcome expected = OutcomeOf([&] {
      WholeFileChars whole(path.string(), bytes);
      tables::LoadItemTablesFrom(whole);
    });
    if (expected.Status == 0) ++loaded;
    WriteFile(path, bytes);
    const Outcome streamed = LoadFile(path.string());
    EXPECT_EQ(streamed, expected) << "file cut after " << cut << " bytes";
    EXPECT_EQ(streamed.Detail.empty(), expected.Status == 0) << "file cut after " << cut << " bytes";
    // Reads of one byte and of a few bytes put every character at a buffer's edge.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}}) {
      const Outcome got = OutcomeOf([&] {
        tables::FileChars chars(path.string(), bytes, piece);
        tables::LoadItemTablesFrom(chars);
      });
      EXPECT_EQ(got, expected) << "file cut after " << cut << " bytes, read " << piece << " at a time";
      EXPECT_EQ(got.Detail, streamed.Detail) << "file cut after " << cut << " bytes, read " << piece << " at a time";
    }
  }
  std::filesystem::remove(path);
  // The cuts inside table 21's last value line or after it load; all the others fail.
  EXPECT_GT(loaded, 10);
  EXPECT_LT(loaded, 40);
}

// Runs load on another thread; if it has not returned in time, closes `unblock` so
// that it can, and fails.
void ExpectReturnsInTime(const std::function<void()>& load, int unblock) {
  auto done = std::async(std::launch::async, load);
  if (done.wait_for(5s) != std::future_status::ready) {
    ADD_FAILURE() << "the load waited for the writer to close";
    close(unblock);
  }
  done.get();
}

TEST_F(DataFileTest, APipeLeftOpenAfterTableTwentyOneLoads) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string file = SmallValidFile();
  ASSERT_EQ(write(fds[1], file.data(), file.size()), static_cast<ssize_t>(file.size()));
  Outcome got;
  ExpectReturnsInTime([&] { got = LoadFile("/dev/fd/" + std::to_string(fds[0])); }, fds[1]);
  EXPECT_EQ(got.Status, 0) << got.Message;
  EXPECT_EQ(tables::ItemTables[21][1].Name, "T21");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(DataFileTest, ThePipeMayStopRightAfterTheLastCarriageReturn) {
  // The line feed that would follow has not been written yet: the load must not wait for it.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string file = SmallValidFile();
  file.resize(file.find("12abc") - 1);
  ASSERT_EQ(file.back(), '\r');
  ASSERT_EQ(write(fds[1], file.data(), file.size()), static_cast<ssize_t>(file.size()));
  Outcome got;
  ExpectReturnsInTime([&] { got = LoadFile("/dev/fd/" + std::to_string(fds[0])); }, fds[1]);
  EXPECT_EQ(got.Status, 0) << got.Message;
  close(fds[0]);
  close(fds[1]);
}

TEST_F(DataFileTest, AnEndlessFileIsRefusedAfterSixteenMebibytes) {
  tables::DataFileName = "/dev/zero";
  const auto end = testing::EndOf([] { tables::LoadItemTables(); });
  EXPECT_EQ(end.Status, 106);
  EXPECT_EQ(end.Message, "Runtime error 106 at /dev/zero:1.");
  EXPECT_NE(end.Detail.find("16 MiB"), std::string::npos) << end.Detail;
}

// Writes bytes into a pipe from a thread of its own, as a program at the other end of
// a pipeline would, until they are all written or the reader has gone away.
class PipeWriter {
 public:
  explicit PipeWriter(std::string bytes) : bytes_(std::move(bytes)) {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    writer_ = std::thread([this] {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a reader gone is EPIPE here
      for (std::size_t at = 0; at < bytes_.size();) {
        const ssize_t n = write(fds_[1], bytes_.data() + at, bytes_.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fds_[1]);
    });
  }
  ~PipeWriter() {
    close(fds_[0]);
    writer_.join();
  }
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  std::string Name() const { return "/dev/fd/" + std::to_string(fds_[0]); }

 private:
  std::string bytes_;
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

// A file is refused only when table 21 has not ended within the bound, and a pipe is
// bounded as a file is. Blanks in front of the first threshold put the end of table
// 21, its last value's last digit, at the bound or past it.
TEST_F(DataFileTest, TheBoundHoldsTableTwentyOneWithinSixteenMebibytes) {
  std::string tablesText = SmallValidFile();
  tablesText.resize(tablesText.find("12abc"));
  const std::string core = tablesText.substr(0, tablesText.size() - 2);  // without the last line end
  const std::size_t bound = tables::MaxDataFileBytes;
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  struct Case {
    const char* What;
    std::string Bytes;
    bool Loads;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"ends at the bound with no line end", blanks(bound - core.size()) + core, true},
      {"its line end past the bound", blanks(bound - core.size()) + core + "\r\n", true},
      {"the rest of its line past the bound", blanks(bound - core.size()) + core + " gp, the last\r\n", true},
      {"text after table 21 past the bound", blanks(bound - tablesText.size()) + tablesText + "12abc junk\r\n",
       true},
      {"its last digit past the bound", blanks(bound - core.size() + 1) + core, false},
      {"a few bytes past the bound", blanks(bound - core.size() + 3) + core + "\r\n", false},
      {"a new row past the bound", blanks(bound - core.size()) + core.substr(0, core.rfind("101\r\n")) + "\r\n" +
                                       core.substr(core.rfind("101\r\n")), false},
  };
  // clang-format on
  // The reader stands on table 21's value line, the file's last.
  const std::string line = std::to_string(std::count(core.begin(), core.end(), '\r') + 1);
  const auto path = TempPath("big.dat");
  for (const Case& c : cases) {
    WriteFile(path, c.Bytes);
    const Outcome file = LoadFile(path.string());
    Outcome piped;
    {
      const PipeWriter pipe(c.Bytes);
      piped = LoadFile(pipe.Name());
    }
    EXPECT_EQ(file.Status, c.Loads ? 0 : 106) << c.What << ": " << file.Message;
    EXPECT_EQ(piped.Status, file.Status) << c.What << ", through a pipe: " << piped.Message;
    if (c.Loads) {
      EXPECT_EQ(tables::ItemTables[21][1].Value, 21) << c.What;
      continue;
    }
    if (std::string_view(c.What) != "a new row past the bound") {
      EXPECT_EQ(file.Message, "Runtime error 106 at " + path.string() + ":" + line + ".") << c.What;
    }
    EXPECT_NE(file.Detail.find("table 21 has not ended within the first 16 MiB"), std::string::npos)
        << c.What << ": " << file.Detail;
    EXPECT_NE(piped.Detail.find("table 21 has not ended within the first 16 MiB"), std::string::npos)
        << c.What << ", through a pipe: " << piped.Detail;
  }
  std::filesystem::remove(path);
}

// A signal that interrupts a blocked open or read without ending the program.
extern "C" void Interrupts(int) {}

class InterruptedFifo : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    struct sigaction action = {};
    action.sa_handler = Interrupts;  // no SA_RESTART: the open or read fails with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    fifo = TempPath("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  }
  void TearDown() override {
    sigaction(SIGUSR1, &saved, nullptr);
    std::filesystem::remove(fifo);
    DataFileTest::TearDown();
  }
  struct sigaction saved = {};
  std::filesystem::path fifo;
};

TEST_F(InterruptedFifo, AnInterruptedOpenAndReadAreRetried) {
  const pthread_t loader = pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(200ms);
    pthread_kill(loader, SIGUSR1);       // the loader waits in open for a writer
    std::this_thread::sleep_for(100ms);  // an open of the other end first would let it go on unhurt
    // Read and write, so that this open never waits, even for a loader that gave up.
    const int fd = open(fifo.c_str(), O_RDWR);
    std::this_thread::sleep_for(200ms);
    pthread_kill(loader, SIGUSR1);  // now it waits in read for the first bytes
    std::this_thread::sleep_for(100ms);
    const std::string file = SmallValidFile();
    if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) std::perror("write");
    close(fd);
  });
  const Outcome got = LoadFile(fifo.string());
  writer.join();
  EXPECT_EQ(got.Status, 0) << got.Message;
  EXPECT_EQ(tables::ItemTables[21][1].Name, "T21");
}

TEST_F(InterruptedFifo, AnEndingSignalDuringTheOpenEndsWithItsStatus) {
  const pthread_t loader = pthread_self();
  std::thread signaller([&] {
    std::this_thread::sleep_for(200ms);
    common::PendingEndSignal = SIGTERM;  // as the program's handler notes it
    pthread_kill(loader, SIGUSR1);
  });
  tables::DataFileName = fifo.string();
  const auto end = testing::EndOf([] { tables::LoadItemTables(); });
  signaller.join();
  EXPECT_EQ(end.Status, 128 + SIGTERM) << end.Message;
  EXPECT_EQ(end.Message, "");
}

// The detail line ----------------------------------------------------------

struct DetailCase {
  const char* what;
  std::string contents;
  const char* message;
  std::string detail;
};

TEST_F(DataFileTest, EachFaultHasADetailSayingWhatWasExpectedAndFound) {
  const std::string last = Lines({"101", "Last", "1"});
  std::string rows51;
  for (int r = 0; r < 51; ++r) rows51 += Lines({"50", "Row", "1"});
  const std::string longToken = std::string(5000, '0') + "1";
  // clang-format off
  const std::vector<DetailCase> cases = {
      {"a value with a comma",
       FileWith(Lines({"", "", "", "", "", "", "", "", "", "31", "A", "4,5"}) + last),
       "Runtime error 106 at q.dat:12.",
       "q.dat:12: a value must be a number such as 4.0 or -7; found \"4,5\""},
      {"a name on a value line",
       FileWith(Lines({"31", "A", "Sword \"of\" things"}) + last),
       "Runtime error 106 at q.dat:3.",
       "q.dat:3: a value must be a number such as 4.0 or -7; found \"Sword\""},
      {"a bad threshold",
       FileWith(Lines({"1.5", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1.",
       "q.dat:1: a threshold must be a whole number such as 31, -5 or $1F; found \"1.5\""},
      {"8-bit characters are shown in hex",
       FileWith(Lines({"3\x82", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1.",
       "q.dat:1: a threshold must be a whole number such as 31, -5 or $1F; found \"3\\x82\""},
      {"a threshold beyond 16 bits",
       FileWith(Lines({"40000", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1.",
       "q.dat:1: a threshold must be a whole number from -32768 to 32767; found \"40000\""},
      {"a value beyond 16 bits",
       FileWith(Lines({"31", "A", "32767.5"}) + last),
       "Runtime error 106 at q.dat:3.",
       "q.dat:3: a value must lie between -32768 and 32767; found \"32767.5\""},
      {"a number too long to keep",
       FileWith(Lines({longToken, "A", "1"}) + last),
       "Runtime error 106 at q.dat:1.",
       "q.dat:1: a threshold must be a whole number such as 31, -5 or $1F; found \"" + std::string(40, '0') + "\"..."},
      {"a table of 51 rows",
       Lines({"101", "T1", "1"}) + FileWith(rows51 + last, 20),
       "Runtime error 106 at q.dat:154.",
       "q.dat:154: table 2, begun at line 4, has no row with the threshold 101 in its 50 rows, the most a table has"},
      {"a file that ends inside a table",
       FileWith(last, 3) + Lines({"40", "Half a table", "1"}),
       "Runtime error 106 at q.dat:13.",
       "q.dat:13: the file ends in table 4, begun at line 10, before its row with the threshold 101"},
      {"a file of five tables",
       FileWith(last, 5),
       "Runtime error 106 at q.dat:16.",
       "q.dat:16: the file ends after table 5 of 21"},
      {"a file ended early by Ctrl-Z",
       FileWith(last, 3) + "\x1a" + FileWith(last, 18),
       "Runtime error 106 at q.dat:10.",
       "q.dat:10: the file ends after table 3 of 21"},
      {"an empty file",
       "",
       "Runtime error 106 at q.dat:1.",
       "q.dat:1: the file ends before table 1 begins"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto end = testing::EndOf([&] { testing::LoadText(c.contents); });
    EXPECT_EQ(end.Status, 106) << c.what;
    EXPECT_EQ(end.Message, c.message) << c.what;
    EXPECT_EQ(end.Detail, c.detail) << c.what;
  }
}

TEST_F(DataFileTest, AFileWithLineFeedsAloneIsToldHowToConvert) {
  const std::string advice =
      ": lines must end with CR LF, and this file's lines end with a line feed alone; convert it with unix2dos or "
      "sed 's/$/\\r/'";
  std::string unix = SmallValidFile();
  std::erase(unix, '\r');
  // All of it is one line, so table 1 fills its 50 rows with nothing.
  tables::FileChars whole("u.dat", unix);
  auto end = testing::EndOf([&] { tables::LoadItemTablesFrom(whole); });
  EXPECT_EQ(end.Message, "Runtime error 106 at u.dat:1.");
  EXPECT_EQ(end.Detail, "u.dat:1" + advice);
  // A bad first token, a line feed after it: what the reader has taken decides, not
  // what a read happened to bring in with it.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, tables::FileChars::BufferSize}) {
    tables::FileChars early("u.dat", "3x\n" + unix, piece);
    end = testing::EndOf([&] { tables::LoadItemTablesFrom(early); });
    EXPECT_EQ(end.Detail, "u.dat:1: a threshold must be a whole number such as 31, -5 or $1F; found \"3x\"") << piece;
  }
  // A carriage return anywhere before the fault: the line ends are not what is wrong.
  std::string mixed = unix;
  mixed.insert(mixed.find('\n'), "\r");
  tables::FileChars some("m.dat", mixed);
  end = testing::EndOf([&] { tables::LoadItemTablesFrom(some); });
  EXPECT_EQ(end.Status, 106);
  EXPECT_EQ(end.Detail.find("CR LF"), std::string::npos) << end.Detail;
}

}  // namespace
}  // namespace quorvane
