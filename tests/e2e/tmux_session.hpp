// Runs the built program in a private tmux server at 80x25 and reads its screen back
// as cells, so end-to-end tests can type keys and check what a person would see.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::e2e {

using namespace std::chrono_literals;

// Colour numbers as SGR gives them: 30+n / 40+n is n, 90+n / 100+n is 8+n, 38;5;n is n.
enum Colour : int {
  kDefaultColour = -1,
  kBlack = 0,
  kRed = 1,
  kGreen = 2,
  kYellow = 3,
  kBlue = 4,
  kMagenta = 5,
  kCyan = 6,
  kWhite = 7,
};

struct Cell {
  std::string ch = " ";  // one UTF-8 character
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();
  // Parses the output of `capture-pane -p -e`: SGR state carries over from line to line,
  // and tmux leaves out trailing blanks, which come back as default-coloured blanks.
  static Screen Parse(std::string_view captured);

  // Rows and columns count from 1, as on the screen.
  const Cell& At(int row, int col) const;
  // The characters of `width` cells from (row, col), blanks included.
  std::string Text(int row, int col, int width) const;
  std::string Row(int row) const { return Text(row, 1, kCols); }
  bool Contains(std::string_view text) const;
  // Every row numbered and framed by '|', for failure messages.
  std::string Dump() const;

 private:
  std::vector<Cell> cells_;
};

// `text` followed by blanks up to `width` characters (ASCII text only).
std::string Padded(std::string_view text, int width);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void WriteFile(std::string_view name, std::string_view bytes) const;
  std::string ReadFile(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

struct Finished {
  int status = -1;  // exit status, 128 + signal when killed, -1 when it did not end in time
  std::string out;
  std::string err;
};

// Runs the program without a terminal: standard input from `stdin_path`, standard output
// and error collected into files of `dir`.
Finished RunWithoutTerminal(const TempDir& dir, const std::vector<std::string>& args,
                            const std::string& stdin_path = "/dev/null", std::chrono::milliseconds timeout = 10s);
// The same with the shipped tables: "--data" and the shipped file before `args`.
Finished RunShipped(const TempDir& dir, std::vector<std::string> args);

// Fails unless `err` is exactly one line, starting "quorvane: ", as a usage error is.
::testing::AssertionResult OneUsageLine(std::string_view err);

// What `command` writes on its standard output when run by sh, followed by its exit
// status when that is not 0.
std::string ShellOutput(const std::string& command);

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const TempDir& Dir() const { return dir_; }

  // The terminal's size for the session; 80x25 unless set before Start.
  void SetSize(int cols, int rows);
  // The program that Start runs; the built quorvane unless set before Start.
  void SetProgram(std::string path) { program_ = std::move(path); }

  // Starts the program in the temporary folder as `sh -c 'cd DIR && BINARY ARGS SUFFIX'`;
  // `shell_suffix` is raw shell text such as "> out.txt".
  // `shell_prefix` is raw shell text run before, such as a printf that fills the screen.
  void Start(const std::vector<std::string>& args, const std::string& shell_suffix = "",
             const std::string& shell_prefix = "");

  // Who starts the program from the interactive shell: the shell itself, or a parent
  // process between them in the same job, as `make run` or `sh -c '...; true'` is.
  enum class Parent { Shell, SubShell };

  // The same program started from an interactive shell with job control, as a person
  // types it, so that Ctrl-Z stops it and "fg" continues it. The shell's prompt is "$ ".
  // Under a SubShell the shell records the program's status all the same.
  void StartInShell(const std::vector<std::string>& args, Parent parent = Parent::Shell);
  // Waits until the shell's prompt stands alone on the last used row.
  ::testing::AssertionResult WaitForShellPrompt();
  // After the program started by StartInShell has ended: the shell records its status.
  void RecordStatusFromShell();
  // Ctrl-Z to the program started by StartInShell: the shell says it stopped and takes
  // keys again, and the program has stopped. Under a parent the shell may write while
  // the program gives the terminal back, so its prompt may stand anywhere.
  ::testing::AssertionResult Suspend();
  // "fg" typed at the shell, continuing the stopped program.
  void Continue();

  void Type(std::string_view text);  // typed literally
  // Bytes sent as they are, valid UTF-8 or not, in one write.
  void TypeBytes(std::string_view bytes);
  void Press(std::string_view key);  // a tmux key name: Enter, BSpace, Escape, C-c ...

  // Resizes the window, as a person dragging the terminal's corner.
  void Resize(int cols, int rows);

  // Sends `sig` to the program itself (not its shell); false when it is not running.
  bool Signal(int sig) const;
  // The program's process id (the child of the pane's shell, or of the parent
  // process between them), or -1 when none runs.
  int ProgramPid() const;
  // The kernel's name for where the program waits ("wait_for_partner": opening a FIFO);
  // empty when none runs.
  std::string WaitChannel() const;
  // The program's state as the kernel gives it ('S' sleeping, 'T' stopped ...); '?'
  // when none runs.
  char ProgramState() const;
  // The number of the system call the program waits in (SYS_write: a write that the
  // terminal holds), or -1 when it runs or none runs.
  long ProgramSystemCall() const;
  // How often the program has gone to sleep of its own accord, or -1 when none runs: it
  // grows when a signal wakes a program that then waits again.
  long long ProgramSleeps() const;

  Screen Capture() const;
  // The pane's rows as plain text, whatever its size, trailing blanks trimmed.
  std::vector<std::string> CaptureLines() const;
  // 1-based row and column of the pane's cursor.
  std::pair<int, int> Cursor() const;
  // The pane's title, which a program sets with the escape sequence ESC ] 2 ; ... BEL.
  std::string PaneTitle() const;

  ::testing::AssertionResult WaitFor(const std::function<bool(const Screen&)>& done, std::string_view what,
                                     std::chrono::milliseconds timeout = 5s);
  ::testing::AssertionResult WaitFor(std::string_view text, std::chrono::milliseconds timeout = 5s);

  ::testing::AssertionResult WaitForCursor(int row, int col, std::chrono::milliseconds timeout = 5s);

  // After the program has ended: its terminal modes (`stty -a`) are those from before
  // it started, so the shell gets a sane terminal back.
  ::testing::AssertionResult TerminalRestored() const;

  // The exit status once the program has ended; nothing while it runs.
  std::optional<int> ExitStatus() const;
  // Waits for the end and returns its status; on timeout records a failure showing the
  // screen and returns -1.
  int WaitForExit(std::chrono::milliseconds timeout = 5s);

 private:
  std::pair<int, std::string> Tmux(const std::vector<std::string>& args) const;
  std::string ProgramCommand(const std::vector<std::string>& args, const std::string& shell_suffix) const;
  std::string StatusCommand() const;
  std::string ModesCommand() const;
  void NewSession(const std::vector<std::string>& command);

  TempDir dir_;
  std::string socket_;
  bool started_ = false;
  int pane_pid_ = -1;
  Parent parent_ = Parent::Shell;
  int cols_ = 80;
  int rows_ = 25;
  std::string program_ = QUORVANE_BINARY;
};

// A report as the printer and the batch run write it: heading, blank line, item lines,
// blank line, the item count and the total in a field of 8, every line ended by `eol`.
struct Report {
  std::vector<std::string> items;
  long long total = 0;
};
// Fails, saying where, when `text` is not exactly one such report.
::testing::AssertionResult ParseReport(std::string_view text, std::string_view eol, Report* out);
// The number after "Gp. Value: " in an item line; nothing when the line has no value column.
std::optional<long long> ValueColumn(std::string_view line);

}  // namespace quorvane::e2e
