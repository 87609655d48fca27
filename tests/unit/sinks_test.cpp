// The buffered output of batch reports: the same bytes on every kind of
// descriptor whatever the sizes and however they are written (a file and a pipe
// take a writer thread, a socket is written directly), a write that fails part-way
// is its run-time error with everything before it kept, and an ending signal ends
// a report whose reader takes nothing.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "common/sinks.hpp"

namespace quorvane::common {
namespace {

constexpr std::size_t Capacity = BufferedSink::Capacity;
constexpr std::size_t Piece = BufferedSink::FilePiece;

// How a report writes: lines only, or lines mixed with texts written in place,
// line ends of their own, texts longer than the buffer and flushes.
enum class Style { Lines, Mixed };

// Writes about `total` characters to out in the given style; returns what was written.
std::string WriteReport(BufferedSink& out, std::size_t total, Style style) {
  std::string expected;
  for (std::size_t i = 0; expected.size() < total; ++i) {
    std::string text(std::min<std::size_t>(i * 37 % 190 + 1, total - expected.size()), 'a' + i % 26);
    text[0] = static_cast<char>('0' + i % 10);
    if (style == Style::Lines || text.size() == 1) {
      out.WriteLine(text.substr(1));
      expected += text.substr(1) + '\n';
      continue;
    }
    switch (i % 7) {
      case 0:
      case 1: {  // in place, asking for more room than it takes
        char* room = out.Room(text.size() + 120);
        text.copy(room, text.size());
        out.Advance(text.size());
        break;
      }
      case 2: out.Write(text); break;
      case 3:
        out.Write(text);
        out.WriteLineEnd();
        text += '\n';
        break;
      case 4:
        if (i % 500 == 4) {  // a text longer than a buffer, which must keep its place
          text = std::string(std::min(Piece + Capacity + 11, total - expected.size()), 'L');
          text.back() = 'E';
        }
        out.Write(text);
        break;
      case 5:
        out.Write(text);
        if (i % 300 == 5) out.Flush();
        break;
      default: out.WriteLine(text); text += '\n';
    }
    expected += text;
  }
  return expected;
}

std::string ReadAll(int fd) {
  std::string got;
  char piece[65536];
  for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got.append(piece, static_cast<std::size_t>(n));
  }
  return got;
}

// A scratch folder, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-sinks-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string{};
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where a report goes.
enum class Output { File, FileAppended, Pipe, Socket };

struct SameBytesCase {
  Output output;
  std::size_t total;
  Style style;
};

void PrintTo(const SameBytesCase& c, std::ostream* out) {
  *out << static_cast<int>(c.output) << ", " << c.total << " characters, " << static_cast<int>(c.style);
}

class SameBytes : public ::testing::TestWithParam<SameBytesCase> {};

// Every character in order, none twice, none lost, the last buffer included.
TEST_P(SameBytes, OnEveryDescriptor) {
  const SameBytesCase c = GetParam();
  ScratchFolder scratch;
  std::string expected;
  std::string got;
  if (c.output == Output::File || c.output == Output::FileAppended) {
    const auto path = scratch / "report";
    // Appended after a start that puts the file's pieces off their multiples.
    const std::string start = c.output == Output::FileAppended ? std::string(Piece + 12345, 's') : std::string{};
    std::ofstream(path, std::ios::binary) << start;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (c.output == Output::FileAppended ? O_APPEND : 0));
    ASSERT_GE(fd, 0);
    {
      BufferedSink out(fd, "a file");
      expected = start + WriteReport(out, c.total, c.style);
    }
    ::close(fd);
    got = FileText(path);
  } else {
    int fds[2];
    ASSERT_EQ(
        c.output == Output::Pipe ? ::pipe2(fds, O_CLOEXEC) : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds),
        0);
    std::thread reader([&] { got = ReadAll(fds[0]); });
    {
      BufferedSink out(fds[1], "a pipe");
      expected = WriteReport(out, c.total, c.style);
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
  }
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
}

std::vector<SameBytesCase> SameBytesCases() {
  std::vector<SameBytesCase> cases;
  for (const Output output : {Output::File, Output::FileAppended, Output::Pipe, Output::Socket}) {
    for (const std::size_t total : {std::size_t{0}, std::size_t{1}, Capacity - 1, Capacity, Capacity + 1, Piece - 1,
                                    Piece, Piece + 1, 2 * Piece + Capacity + 3, std::size_t{3000000}}) {
      for (const Style style : {Style::Lines, Style::Mixed}) cases.push_back({output, total, style});
    }
  }
  return cases;
}

std::string SameBytesName(const ::testing::TestParamInfo<SameBytesCase>& param) {
  constexpr const char* Outputs[] = {"File", "FileAppended", "Pipe", "Socket"};
  return std::string(Outputs[static_cast<int>(param.param.output)]) + "_" + std::to_string(param.param.total) +
         (param.param.style == Style::Lines ? "_Lines" : "_Mixed");
}

INSTANTIATE_TEST_SUITE_P(Sinks, SameBytes, ::testing::ValuesIn(SameBytesCases()), SameBytesName);

// How a child process ended: its own status and the message of the run-time error.
struct ChildEnd {
  int status = -1;  // -1 when a signal ended it, or it had to be killed
  std::string message;
};

// Runs body in a child whose program end (a common::ProgramEnd) becomes its
// exit status, its message written to the file `said`; started(pid) runs in
// this process meanwhile. The child is killed after `timeout`.
template <typename Body, typename Started>
ChildEnd InChild(const std::filesystem::path& said, Body body, Started started,
                 std::chrono::seconds timeout = std::chrono::seconds(20)) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    IgnoreWriteFaultSignals();
    int status = 0;
    try {
      body();
    } catch (const ProgramEnd& end) {
      std::ofstream(said) << end.Message;
      status = end.Status;
    }
    std::_Exit(status);
  }
  std::thread alongside([&] { started(pid); });
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      alongside.join();
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  alongside.join();
  if (WIFEXITED(wstatus)) end.status = WEXITSTATUS(wstatus);
  end.message = FileText(said);
  return end;
}

struct FailureCase {
  const char* name;
  bool pipe;          // a pipe whose reader goes away; otherwise a file past its size limit
  std::size_t total;  // what the report writes
  Style style;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailedWrite : public ::testing::TestWithParam<FailureCase> {};

// The failure is reported with the same number and message as a write made on
// the spot, whether it comes to light at a later hand-over or at the Flush; what
// lands before it is the report's own beginning.
TEST_P(FailedWrite, IsItsRuntimeErrorWithWhatCameBefore) {
  const FailureCase c = GetParam();
  constexpr std::size_t Limit = 300001;  // neither a buffer's size nor a line's end
  ScratchFolder scratch;
  const auto path = scratch / "report";
  std::string expected;
  std::string got;
  ChildEnd end;
  if (c.pipe) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    end = InChild(
        scratch / "said",
        [&] {
          ::close(fds[0]);
          BufferedSink out(fds[1], "a pipe");
          WriteReport(out, c.total, c.style);
          out.Flush();
        },
        [&](pid_t) {
          // Takes the first bytes, then goes away.
          ::close(fds[1]);
          char piece[4096];
          while (got.size() < Limit) {
            const ssize_t n = ::read(fds[0], piece, std::min(sizeof piece, Limit - got.size()));
            if (n <= 0) break;
            got.append(piece, static_cast<std::size_t>(n));
          }
          ::close(fds[0]);
        });
    EXPECT_EQ(end.status, EPIPE);
    EXPECT_EQ(end.message, "Runtime error 32 at a pipe.");
  } else {
    end = InChild(
        scratch / "said",
        [&] {
          const rlimit limit{Limit, Limit};
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(125);
          const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          if (fd < 0) std::_Exit(126);
          BufferedSink out(fd, "a file");
          WriteReport(out, c.total, c.style);
          out.Flush();
        },
        [](pid_t) {});
    got = FileText(path);
    EXPECT_EQ(end.status, EFBIG);
    EXPECT_EQ(end.message, "Runtime error 27 at a file.");
  }
  // What the report is, from the writes themselves.
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(nowhere, 0);
  {
    BufferedSink out(nowhere, "/dev/null");
    expected = WriteReport(out, c.total, c.style);
  }
  ::close(nowhere);
  ASSERT_EQ(got.size(), Limit);
  EXPECT_TRUE(got == expected.substr(0, Limit));
}

INSTANTIATE_TEST_SUITE_P(Sinks, FailedWrite,
                         // The file's first piece goes out whole; the second, handed over at the
                         // Flush, fails.
                         ::testing::Values(FailureCase{"FileAtTheFlush", false, 400000, Style::Lines},
                                           FailureCase{"FileAtAHandOver", false, 40000000, Style::Mixed},
                                           FailureCase{"PipeNearTheEnd", true, 1000000, Style::Mixed},
                                           FailureCase{"PipeAtAHandOver", true, 40000000, Style::Mixed}),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                           return std::string(param.param.name);
                         });

// A report whose pipe's reader stops taking it still ends at an ending signal,
// with 128 + the signal, as a write that the signal interrupts.
TEST(Sinks, EndingSignalEndsAReportWhosePipeTakesNothing) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchFolder scratch;
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const auto started = std::chrono::steady_clock::now();
    const ChildEnd end = InChild(
        scratch / "said",
        [&] {
          NoteEndingSignals();
          BufferedSink out(fds[1], "a pipe");
          for (;;) {
            EndIfSignalled();
            out.WriteLine("an item of the report that nobody reads");
          }
        },
        [&](pid_t child) {
          char piece[1000];
          if (::read(fds[0], piece, sizeof piece) <= 0) ADD_FAILURE() << "nothing written";
          std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills up; then nothing is taken
          ::kill(child, signal);
        },
        std::chrono::seconds(5));
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(end.status, 128 + signal) << "no end within 5 s, or another one";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  }
}

}  // namespace
}  // namespace quorvane::common
