/*
 * Runs the program under test for the end-to-end tests, either with no terminal through fork and
 * execve, or inside a private tmux server whose socket lies in the test's own temporary directory.
 * A terminal session is started once, by Start or StartInShell through NewSession; keys then go in
 * with send-keys, and the display comes back with capture-pane and is parsed into a grid of cells.
 * Waiting is done by polling with a deadline. In tmux the program is not a child of the test, so
 * its exit status and terminal modes arrive through files written by the shell in the pane, and
 * its process is found in /proc from the pane's pid downwards. The last functions check the text
 * of printed reports.
 */
#include "tmux_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quorvane::e2e {
namespace {

// The pause between two looks in the waiting loops. A wait can overrun its timeout by about one
// pause and one check.
constexpr auto kPollInterval = 20ms;
// One fixed name is enough for all tests: each TmuxSession talks to a server on its own socket, so
// equal names never meet.
constexpr const char* kSessionName = "e2e";

// The environment for tmux and the program: a UTF-8 locale, and no TMUX variable, so
// tmux never mistakes the test for a nested client.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    // LC_ALL is dropped here because it is added again below; with two entries of one name, which
    // one counts would be up to the program that reads them.
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=") || entry.starts_with("LC_ALL=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// The pointers lead into the caller's strings, so that vector must outlive the result and stay
// unchanged while it is used. The closing null pointer is what the exec functions need to find the
// end.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reads up to the end of input; an interrupted read is tried again, and any other error ends the
// text as the end of input would. On a pipe the end comes only when every copy of the write end is
// closed.
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return out;
}

// Follows the shell's convention for signals, so a program killed by SIGKILL (9) gives 137. The
// same numbers therefore come from waitpid here and from $? in the pane's shell.
int DecodeStatus(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

// Inside single quotes the shell treats no character as special except the quote itself. That one
// is written by closing the quotes, adding an escaped quote and opening them again: it's becomes
// 'it'\''s'.
std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

// ---------------------------------------------------------------------------- Screen

Screen::Screen() : cells_(static_cast<std::size_t>(kRows * kCols)) {}

// Walks the captured bytes once, with a pen that holds the current colours and boldness. Escape
// sequences change only the pen, and a character stores a copy of it in its cell. The pen carries
// over from row to row, and cells the text does not reach keep their default value.
Screen Screen::Parse(std::string_view text) {
  Screen screen;
  Cell pen;
  int row = 1;
  int col = 1;

  auto apply_sgr = [&pen](std::string_view params) {
    std::vector<int> p;
    std::size_t start = 0;
    for (;;) {
      // Parameters may be split by either sign, and an empty one counts as 0. A sequence with no
      // parameters at all thus yields a single 0 and resets the pen.
      std::size_t end = params.find_first_of(";:", start);
      std::string_view item =
          params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      p.push_back(item.empty() ? 0 : std::atoi(std::string(item).c_str()));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int n = p[i];
      if (n == 0) {
        pen = Cell{};
      } else if (n == 1) {
        pen.bold = true;
      } else if (n == 22) {
        pen.bold = false;
      } else if (n >= 30 && n <= 37) {
        pen.fg = n - 30;
      } else if (n == 39) {
        pen.fg = kDefaultColour;
      } else if (n >= 40 && n <= 47) {
        pen.bg = n - 40;
      } else if (n == 49) {
        pen.bg = kDefaultColour;
      } else if (n >= 90 && n <= 97) {
        // The bright colours follow the eight normal ones: 90 becomes 8 and 97 becomes 15, the
        // same numbers the 256-colour form uses for them.
        pen.fg = 8 + n - 90;
      } else if (n >= 100 && n <= 107) {
        pen.bg = 8 + n - 100;
      } else if ((n == 38 || n == 48) && i + 1 < p.size()) {
        // An extended colour takes its own arguments from the list, which must be skipped or they
        // would be read as attributes. For 38;5;208 the foreground becomes 208 and i moves on by
        // 2, to the last argument; the loop's own step does the rest.
        int& target = n == 38 ? pen.fg : pen.bg;
        if (p[i + 1] == 5 && i + 2 < p.size()) {
          target = p[i + 2];
          i += 2;
        } else if (p[i + 1] == 2 && i + 4 < p.size()) {
          target = 1000;  // direct colour: never one of the palette colours
          i += 4;
        } else {
          // In an unknown or cut-off form nobody can tell where the next attribute starts, so the
          // rest of the sequence is dropped.
          i = p.size();
        }
      }
    }
  };

  std::size_t i = 0;
  while (i < text.size() && row <= kRows) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x1b) {
      if (i + 1 < text.size() && text[i + 1] == '[') {
        std::size_t j = i + 2;
        // A control sequence runs up to its first byte from 0x40 to 0x7e. Only those ending in 'm'
        // touch the pen, the others are skipped whole. If the text stops inside one, j reaches the
        // end and the outer loop finishes.
        while (j < text.size() &&
               (static_cast<unsigned char>(text[j]) < 0x40 || static_cast<unsigned char>(text[j]) > 0x7e)) {
          ++j;
        }
        if (j < text.size() && text[j] == 'm') apply_sgr(text.substr(i + 2, j - i - 2));
        i = j + 1;
      } else {
        i += 2;  // a two-byte escape such as a character set selection
      }
      continue;
    }
    if (byte == '\n') {
      ++row;
      col = 1;
      ++i;
      continue;
    }
    // The lead byte of a UTF-8 character tells its length, so that a whole character goes into one
    // cell. The frame's "║" is the three bytes E2 95 91 and takes one column.
    std::size_t len = 1;
    if (byte >= 0xf0) {
      len = 4;
    } else if (byte >= 0xe0) {
      len = 3;
    } else if (byte >= 0xc0) {
      len = 2;
    }
    // Characters past the right edge are still consumed and counted, but not stored; otherwise
    // they would spill into the cells of the next row.
    if (col <= kCols) {
      Cell& cell = screen.cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
      cell = pen;
      cell.ch = std::string(text.substr(i, len));
    }
    ++col;
    i += len;
  }
  return screen;
}

// Rows and columns count from 1, as in the tests, while cells_ is a flat array from 0: row 2,
// column 1 is index kCols. A place outside the grid throws, so a wrong coordinate in a test cannot
// pass as a blank cell.
const Cell& Screen::At(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) {
    throw std::out_of_range("screen cell " + std::to_string(row) + "," + std::to_string(col));
  }
  return cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
}

// Stops at the right edge, so the result may cover fewer columns than asked for. It is made of
// bytes: a frame character adds three, and byte offsets into the result match columns only for
// plain ASCII.
std::string Screen::Text(int row, int col, int width) const {
  std::string out;
  for (int c = col; c < col + width && c <= kCols; ++c) out += At(row, c).ch;
  return out;
}

// Each row is searched by itself, so a text that wraps onto the next row is not found.
bool Screen::Contains(std::string_view text) const {
  for (int r = 1; r <= kRows; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Screen::Dump() const {
  std::ostringstream out;
  out << "screen:\n";
  for (int r = 1; r <= kRows; ++r) {
    out << (r < 10 ? " " : "") << r << "|" << Row(r) << "|\n";
  }
  return out.str();
}

// The width is counted in bytes, so it equals columns only for ASCII text. Longer text comes back
// uncut.
std::string Padded(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.append(static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// ---------------------------------------------------------------------------- TempDir

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why it is given writable storage and why pattern
  // holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Callers that
// must tell the two apart have to check in another way.
std::string TempDir::ReadFile(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ---------------------------------------------------------------------------- no terminal

Finished RunWithoutTerminal(const TempDir& dir, const std::vector<std::string>& args, const std::string& stdin_path,
                            std::chrono::milliseconds timeout) {
  std::vector<std::string> argv{QUORVANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // Everything the child needs is built before the fork, so between fork and execve it makes
  // system calls only and allocates no memory.
  auto argv_c = CStrings(argv);
  auto env = ChildEnvironment();
  auto env_c = CStrings(env);
  // Output goes to files and not to pipes, so the parent can poll for the end without draining
  // anything, and a program that writes a lot never blocks on a full pipe.
  const std::string out_path = (dir / "stdout.txt").string();
  const std::string err_path = (dir / "stderr.txt").string();
  const std::string cwd = dir.Path().string();

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdin_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are opened before chdir, so a relative stdin_path is resolved against the test's
    // working directory and not against dir. 127 is the status a shell gives for a command it
    // could not run.
    if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();  // no controlling terminal at all, as under a batch scheduler
    execve(argv_c[0], argv_c.data(), env_c.data());
    // Reached only if execve failed. _exit leaves out the exit handlers and the stream buffers
    // that the child has copied from the test process.
    _exit(127);
  }
  Finished result;
  if (pid < 0) return result;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) {
      result.status = DecodeStatus(wstatus);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // Past the deadline the child is killed and then reaped, so no zombie stays behind.
      // result.status keeps its initial value, but what the program wrote up to then is still read
      // below.
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  result.out = dir.ReadFile("stdout.txt");
  result.err = dir.ReadFile("stderr.txt");
  return result;
}

Finished RunShipped(const TempDir& dir, std::vector<std::string> args) {
  // The data file option goes in front, so the caller's own arguments come after it on the command
  // line.
  args.insert(args.begin(), {"--data", QUORVANE_DATA_FILE});
  return RunWithoutTerminal(dir, args);
}

::testing::AssertionResult OneUsageLine(std::string_view err) {
  if (!err.starts_with("quorvane: ")) {
    return ::testing::AssertionFailure() << "not starting with \"quorvane: \":\n" << err;
  }
  // Exactly one newline, and that at the very end, means one complete line with nothing after it.
  if (!err.ends_with('\n') || std::count(err.begin(), err.end(), '\n') != 1) {
    return ::testing::AssertionFailure() << "not one line:\n" << err;
  }
  return ::testing::AssertionSuccess();
}

// Captures standard output only, unless the command itself redirects the rest. A failure is added
// to the text, for instance "(exit status 2)", so a test that compares the output fails on it as
// well.
std::string ShellOutput(const std::string& command) {
  std::FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  if (status != 0) out += "(exit status " + std::to_string(DecodeStatus(status)) + ")";
  return out;
}

// ---------------------------------------------------------------------------- TmuxSession

TmuxSession::TmuxSession() : socket_((dir_ / "sock").string()) {}

TmuxSession::~TmuxSession() {
  // Without a successful NewSession there is no server and no pane. Below, the program must be
  // looked up before the server is killed, because the search starts at the pane's process.
  if (!started_) return;
  // A program started from the job-control shell has a process group of its own.
  if (const int program = ProgramPid(); program > 0) kill(program, SIGKILL);
  Tmux({"kill-server"});
  // A program that ignores SIGHUP outlives its server; its pane is its own process group.
  if (pane_pid_ > 0) kill(-pane_pid_, SIGKILL);
}

// Runs one tmux client command and returns its exit status with its standard output and error
// joined. The socket picks this session's own server, and /dev/null as configuration keeps the
// user's settings out.
std::pair<int, std::string> TmuxSession::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"tmux", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto argv_c = CStrings(argv);
  auto env = ChildEnvironment();
  auto env_c = CStrings(env);

  int fds[2];
  if (pipe(fds) != 0) return {-1, "pipe failed"};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[1]);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvpe("tmux", argv_c.data(), env_c.data());
    _exit(127);
  }
  // The parent has to close its copy of the write end, or ReadAll would never see the end of
  // input.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {-1, "fork failed"};
  }
  // The pipe is drained before the wait: a client with more output than the pipe holds would
  // otherwise block in its write while the test waits for it to end.
  std::string output = ReadAll(fds[0]);
  close(fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  return {DecodeStatus(wstatus), output};
}

// Each argument is quoted and reaches the program unchanged. The suffix is added raw, so it can
// hold shell syntax such as a redirection.
std::string TmuxSession::ProgramCommand(const std::vector<std::string>& args, const std::string& shell_suffix) const {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + std::string.
  std::string command = "cd ";
  command += ShellQuote(dir_.Path().string());
  command += " && ";
  command += ShellQuote(program_);
  for (const auto& a : args) {
    command += ' ';
    command += ShellQuote(a);
  }
  if (!shell_suffix.empty()) {
    command += ' ';
    command += shell_suffix;
  }
  return command;
}

// Written under another name and renamed, so a reader never sees a half-written file.
// The terminal's modes are recorded first, so that they are there once the status is.
std::string TmuxSession::StatusCommand() const {
  // $? has to be saved first, because stty sets it anew. The temporary name lies in the same
  // directory as the final one, so mv is a plain rename.
  const std::string dir = dir_.Path().string();
  return "s=$?; stty -a > " + ShellQuote(dir + "/stty-after.txt") + " 2>&1; echo $s > " +
         ShellQuote(dir + "/status.tmp") + " && mv " + ShellQuote(dir + "/status.tmp") + " " +
         ShellQuote(dir + "/status");
}

std::string TmuxSession::ModesCommand() const {
  // Ends in a separator, so that callers can put it directly in front of another command.
  return "stty -a > " + ShellQuote((dir_ / "stty-before.txt").string()) + " 2>&1; ";
}

// Only remembers the size for NewSession, so it must be called before the start. A running session
// is changed with Resize.
void TmuxSession::SetSize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
}

::testing::AssertionResult TmuxSession::TerminalRestored() const {
  // The first line holds the speed and the size, which may change; the rest are the modes.
  const auto modes = [this](std::string_view name) {
    const std::string all = dir_.ReadFile(name);
    const std::size_t first = all.find('\n');
    return first == std::string::npos ? std::string() : all.substr(first + 1);
  };
  const std::string before = modes("stty-before.txt");
  const std::string after = modes("stty-after.txt");
  // Two missing files would both read as empty and compare equal, so emptiness is a failure of its
  // own.
  if (before.empty() || after.empty()) {
    return ::testing::AssertionFailure() << "no terminal modes recorded (before: " << before.size()
                                         << " bytes, after: " << after.size() << " bytes)";
  }
  if (before != after) {
    return ::testing::AssertionFailure() << "terminal modes before:\n" << before << "after:\n" << after;
  }
  return ::testing::AssertionSuccess();
}

void TmuxSession::NewSession(const std::vector<std::string>& command) {
  // A fatal assertion only leaves this function. A caller that has more to do afterwards must wrap
  // the call in ASSERT_NO_FATAL_FAILURE, as StartInShell does.
  ASSERT_FALSE(started_) << "one program per session";
  // The options come first in the same command, so that even a program that ends at once
  // leaves its pane, and no "Pane is dead" line scrolls the screen.
  std::vector<std::string> args{"set",
                                "-g",
                                "remain-on-exit",
                                "on",
                                ";",
                                "set",
                                "-g",
                                "remain-on-exit-format",
                                "",
                                ";",
                                "new-session",
                                "-d",
                                "-P",
                                "-F",
                                "#{pane_pid}",
                                "-x",
                                std::to_string(cols_),
                                "-y",
                                std::to_string(rows_),
                                "-s",
                                kSessionName,
                                "-e",
                                "LC_ALL=C.UTF-8"};
  args.insert(args.end(), command.begin(), command.end());
  auto [rc, out] = Tmux(args);
  ASSERT_EQ(rc, 0) << "tmux new-session failed: " << out;
  started_ = true;
  // tmux prints the pid asked for with -P and -F. It belongs to sh after Start and to bash after
  // StartInShell, since env replaces itself with bash; ProgramPid searches from there.
  pane_pid_ = std::atoi(out.c_str());
}

// The parts are joined with semicolons, so the status is recorded also when the program fails.
// Both shell_prefix and shell_suffix are raw shell text, unlike args.
void TmuxSession::Start(const std::vector<std::string>& args, const std::string& shell_suffix,
                        const std::string& shell_prefix) {
  // The shell shares the program's process group: a Ctrl-C that the terminal turns into
  // SIGINT would kill it before it records the status, unless it catches the signal. A
  // caught signal is reset to its default in the program, so the program sees no change.
  NewSession({"sh", "-c",
              "trap : INT QUIT; unset TMUX TMUX_PANE; " + ModesCommand() + shell_prefix +
                  ProgramCommand(args, shell_suffix) + "; " + StatusCommand()});
}

// Starts the program by typing its command into an interactive bash, so that job control works on
// it. PS1 is fixed and the startup files are skipped, because WaitForShellPrompt looks for exactly
// that prompt.
void TmuxSession::StartInShell(const std::vector<std::string>& args, Parent parent) {
  parent_ = parent;
  ASSERT_NO_FATAL_FAILURE(
      NewSession({"env", "-u", "TMUX", "-u", "TMUX_PANE", "PS1=$ ", "bash", "--norc", "--noprofile", "-i"}));
  // The program alone is the job, as when a person starts it: a list or a subshell
  // would be reported stopped, or go on, before the program itself has stopped.
  std::string command = ProgramCommand(args, "");
  // A command after the program keeps sh waiting as its parent, in the program's process
  // group: the shell's job is sh, which a Ctrl-Z stops first.
  if (parent == Parent::SubShell) command = "sh -c " + ShellQuote(command + "; exit $?");
  // No status command is typed here: ExitStatus and TerminalRestored have nothing to read until
  // RecordStatusFromShell has been called after the program's end.
  Type(ModesCommand() + command);
  Press("Enter");
}

::testing::AssertionResult TmuxSession::WaitForShellPrompt() {
  return WaitFor(
      [](const Screen& screen) {
        // Searches from the bottom for the last row that is not blank. It must hold the prompt and
        // nothing else, so "$ fg" does not count, since a command has been typed there.
        for (int row = Screen::kRows; row >= 1; --row) {
          const std::string text = screen.Row(row);
          if (text.find_first_not_of(' ') == std::string::npos) continue;
          return text.rfind("$ ", 0) == 0 && text.find_first_not_of(' ', 2) == std::string::npos;
        }
        return false;
      },
      "the shell's prompt");
}

void TmuxSession::RecordStatusFromShell() {
  // The prompt shows that the program has given the terminal back. The status command must be the
  // next one typed, or $? would belong to something else.
  ASSERT_TRUE(WaitForShellPrompt());
  Type(StatusCommand());
  Press("Enter");
}

::testing::AssertionResult TmuxSession::Suspend() {
  Press("C-z");
  // The word may still be on the screen from an earlier stop, and with a sh in between it is that
  // shell's job that bash reports. The check of the process state that follows is what proves the
  // program itself has stopped.
  if (auto stopped = WaitFor("Stopped"); !stopped) return stopped;
  if (auto stopped = WaitFor([this](const Screen&) { return ProgramState() == 'T'; }, "the program stopped");
      !stopped) {
    return stopped;
  }
  // In this case no prompt has been waited for, so the caller must not count on one being there.
  if (parent_ == Parent::SubShell) return ::testing::AssertionSuccess();
  return WaitForShellPrompt();
}

void TmuxSession::Continue() {
  // Needs the shell's prompt on the screen; anywhere else the letters would go to whatever is
  // reading the terminal.
  Type("fg");
  Press("Enter");
}

void TmuxSession::Type(std::string_view text) {
  // With -l the text is sent as it stands, so "Enter" is five letters and not a key, and -- lets
  // it begin with a dash.
  auto [rc, out] = Tmux({"send-keys", "-t", kSessionName, "-l", "--", std::string(text)});
  EXPECT_EQ(rc, 0) << "send-keys -l failed: " << out;
}

void TmuxSession::TypeBytes(std::string_view bytes) {
  std::vector<std::string> args{"send-keys", "-t", kSessionName, "-H"};
  for (const char c : bytes) {
    char hex[3];
    // The cast stops a byte above 0x7f from being sign-extended: 0xe9 gives "e9", where a negative
    // char would print as ffffffe9 and be cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  auto [rc, out] = Tmux(args);
  EXPECT_EQ(rc, 0) << "send-keys -H failed: " << out;
}

void TmuxSession::Press(std::string_view key) {
  auto [rc, out] = Tmux({"send-keys", "-t", kSessionName, std::string(key)});
  EXPECT_EQ(rc, 0) << "send-keys " << key << " failed: " << out;
}

void TmuxSession::Resize(int cols, int rows) {
  auto [rc, out] = Tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(cols), "-y", std::to_string(rows)});
  EXPECT_EQ(rc, 0) << "resize-window failed: " << out;
}

namespace {

// The first child of process `pid`, or -1.
int FirstChild(int pid) {
  // The kernel lists the children of the main thread here, separated by blanks. A process that is
  // gone or has no child makes the extraction fail and gives -1.
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int child = 0;
  if (!(in >> child) || child <= 0) return -1;
  return child;
}

std::string CommandName(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

// Looked up anew on each call. It means the program only while that is running: before and after
// it, the first child may be one of the helper commands such as stty.
int TmuxSession::ProgramPid() const {
  if (pane_pid_ <= 0) return -1;
  int pid = FirstChild(pane_pid_);
  // Started under sh by StartInShell: the program is the child of that sh.
  if (pid > 0 && CommandName(pid) == "sh" && CommandName(pane_pid_) == "bash") pid = FirstChild(pid);
  return pid;
}

char TmuxSession::ProgramState() const {
  const int pid = ProgramPid();
  if (pid <= 0) return '?';
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // pid (comm) state ...: the name may hold blanks and parentheses, the state follows the last ')'.
  const std::size_t close = stat.rfind(')');
  // In "12 (a b) S 1" the last ')' is followed by a blank and then the state, hence the offset of
  // 2.
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

std::string TmuxSession::WaitChannel() const {
  const int pid = ProgramPid();
  if (pid <= 0) return {};
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  in >> channel;
  return channel;
}

// Counts how often the program has given up the processor of its own accord, so two readings show
// whether it has gone to sleep in between. -1 means that no count could be read.
long long TmuxSession::ProgramSleeps() const {
  const int pid = ProgramPid();
  if (pid <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  constexpr std::string_view kField = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(in, line);) {
    // The match is tied to the start of the line, because the nonvoluntary counter's line contains
    // the same words.
    if (line.starts_with(kField)) return std::atoll(line.c_str() + kField.size());
  }
  return -1;
}

long TmuxSession::ProgramSystemCall() const {
  const int pid = ProgramPid();
  if (pid <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;  // the number, or "running"
  // "running" is turned away by the digit check, and so is a negative number. The result is -1
  // whenever the program is not waiting in a system call.
  if (!(in >> first) || first.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atol(first.c_str());
}

bool TmuxSession::Signal(int sig) const {
  const int pid = ProgramPid();
  return pid > 0 && kill(pid, sig) == 0;
}

// -e keeps the colour sequences that Parse needs. If tmux fails the result is a blank screen, so a
// WaitFor on some text just goes on polling.
Screen TmuxSession::Capture() const {
  auto [rc, out] = Tmux({"capture-pane", "-p", "-e", "-t", kSessionName});
  if (rc != 0) return Screen{};
  return Screen::Parse(out);
}

// Plain text without colours, and not cut to the kRows by kCols grid, so it also suits a window of
// another size.
std::vector<std::string> TmuxSession::CaptureLines() const {
  auto [rc, out] = Tmux({"capture-pane", "-p", "-t", kSessionName});
  std::vector<std::string> lines;
  if (rc != 0) return lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::pair<int, int> TmuxSession::Cursor() const {
  auto [rc, out] = Tmux({"display-message", "-p", "-t", kSessionName, "#{cursor_y} #{cursor_x}"});
  int y = -1;
  int x = -1;
  if (rc == 0) std::istringstream(out) >> y >> x;
  // tmux counts from 0 and Screen from 1, so the top left corner becomes 1,1. If tmux fails, the
  // initial -1 values give 0,0, which is no place on the screen.
  return {y + 1, x + 1};
}

std::string TmuxSession::PaneTitle() const {
  auto [rc, out] = Tmux({"display-message", "-p", "-t", kSessionName, "#{pane_title}"});
  if (rc != 0) return "(no pane)";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

::testing::AssertionResult TmuxSession::WaitFor(const std::function<bool(const Screen&)>& done, std::string_view what,
                                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so even a zero timeout gets one look, and the dump
    // in the failure message is the very screen that was last tested.
    Screen screen = Capture();
    if (done(screen)) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) {
      auto status = ExitStatus();
      return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what
                                           << (status ? " (program ended with status " + std::to_string(*status) + ")"
                                                      : std::string(" (program still running)"))
                                           << "\n"
                                           << screen.Dump();
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

::testing::AssertionResult TmuxSession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  std::string wanted(text);
  return WaitFor([&wanted](const Screen& s) { return s.Contains(wanted); }, "\"" + wanted + "\"", timeout);
}

::testing::AssertionResult TmuxSession::WaitForCursor(int row, int col, std::chrono::milliseconds timeout) {
  const auto want = std::make_pair(row, col);
  // Kept outside the condition so that the message can tell where the cursor was last seen. The
  // condition asks tmux for it on each round, as a Screen does not hold the cursor.
  auto where = Cursor();
  const auto at_place = [&](const Screen&) { return (where = Cursor()) == want; };
  auto result =
      WaitFor(at_place, "the cursor at row " + std::to_string(row) + " column " + std::to_string(col), timeout);
  if (!result) {
    result << "cursor at row " << where.first << " column " << where.second << "\n";
  }
  return result;
}

// Gives nothing until the shell has renamed the finished status file into place, so a number found
// here is complete.
std::optional<int> TmuxSession::ExitStatus() const {
  std::ifstream in(dir_ / "status");
  int status = 0;
  if (in >> status) return status;
  return std::nullopt;
}

int TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto status = ExitStatus()) return *status;
    if (std::chrono::steady_clock::now() > deadline) {
      // The timeout is recorded as a non-fatal failure, so the test goes on with -1, a value that
      // cannot be mistaken for a status of 0.
      ADD_FAILURE() << "the program did not end within " << timeout.count() << " ms\n" << Capture().Dump();
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

// ---------------------------------------------------------------------------- reports

::testing::AssertionResult ParseReport(std::string_view text, std::string_view eol, Report* out) {
  // Each line must end with eol, the last one too. eol must not be empty, as the loop would then
  // find it at the same place again and never move on.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(eol, start);
    if (end == std::string_view::npos) {
      return ::testing::AssertionFailure() << "the last line has no line end:\n" << text;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + eol.size();
  }
  auto fail = [&](std::size_t line, std::string_view why) {
    return ::testing::AssertionFailure() << "line " << line + 1 << ": " << why << "\n" << text;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Catches mixed line ends: with "\n" as eol a "\r\n" in the text leaves its "\r" in the line,
    // and with "\r\n" a lone "\n" stays behind.
    if (lines[i].find_first_of("\r\n") != std::string::npos) return fail(i, "stray line-end byte");
  }
  // Must come before footer is worked out, because the subtraction on an unsigned size would wrap
  // round for fewer than three lines.
  if (lines.size() < 5) return fail(lines.size(), "too few lines for a report");
  if (lines[0] != "Magical Treasure") return fail(0, "not the heading");
  if (lines[1] != "") return fail(1, "not empty");
  const std::size_t footer = lines.size() - 3;
  if (lines[footer] != "") return fail(footer, "not the empty line before the footer");
  Report report;
  for (std::size_t i = 2; i < footer; ++i) {
    if (lines[i].empty()) return fail(i, "an empty item line");
    report.items.push_back(lines[i]);
  }
  const std::string count = "Number of Items: " + std::to_string(report.items.size());
  if (lines[footer + 1] != count) return fail(footer + 1, "not \"" + count + "\"");
  constexpr std::string_view kTotal = "Total Gold Piece Value: ";
  const std::string& total = lines[footer + 2];
  if (!total.starts_with(kTotal)) return fail(footer + 2, "not the total");
  const std::string field = total.substr(kTotal.size());
  // The field is padded with blanks to 8 characters and may be longer only if it has no padding. "
  // 250" passes, "250" is too short, and "123456789" passes with 9 digits. One leading minus is
  // stepped over before the digit check.
  const std::size_t digits = field.find_first_not_of(' ');
  if (digits == std::string::npos ||
      field.find_first_not_of("0123456789", digits + (field[digits] == '-')) != std::string::npos || field.size() < 8 ||
      (field.size() > 8 && digits != 0)) {
    return fail(footer + 2, "the total is not a number right-justified in 8 characters");
  }
  report.total = std::stoll(field.substr(digits));
  // out may be null when only the form matters, and it is left untouched on failure.
  if (out != nullptr) *out = std::move(report);
  return ::testing::AssertionSuccess();
}

std::optional<long long> ValueColumn(std::string_view line) {
  constexpr std::string_view kLabel = "Gp. Value: ";
  // The last label on the line counts, so the same words earlier in an item's text do no harm.
  const std::size_t at = line.rfind(kLabel);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string number(line.substr(at + kLabel.size()));
  const std::size_t digits = number.find_first_not_of(' ');
  if (digits == std::string::npos) return std::nullopt;
  std::size_t used = 0;
  const long long value = std::stoll(number.substr(digits), &used);
  // The number must reach the end of the line. For "  1500" after the label, digits is 2 and used
  // is 4, which makes up all 6 characters; anything behind the number gives no value.
  if (digits + used != number.size()) return std::nullopt;
  return value;
}

}  // namespace quorvane::e2e
