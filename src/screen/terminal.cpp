#include "screen/terminal.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>

#include "common/cp437.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "screen/console.hpp"
#include "screen/key_decoder.hpp"
#include "screen/keyboard.hpp"

namespace quorvane::screen {
namespace {

SCREEN* Terminal = nullptr;
bool Unicode = false;
std::uint64_t ShownChanges = ~std::uint64_t{0};

// PC palette order to curses colour numbers.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Ending signals and a stop at the keyboard are only noted here; the key reader,
// the report runs and every blocking open act on them.
void OnSignal(int signal) { common::NoteSignal(signal); }

// A new terminal size, taken at the key reader. Ours rather than curses' own, so that
// the key reader can hold it off until it waits, like the noted signals.
volatile std::sig_atomic_t ResizePending = 0;
void OnResize(int) { ResizePending = 1; }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  common::AddNotedSignals(action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked open or write must return
  sigaction(signal, &action, nullptr);
}

// The signals that the key reader's wait, and only the wait, lets in.
sigset_t WakingSignals() {
  sigset_t set;
  sigemptyset(&set);
  common::AddNotedSignals(set);
  sigaddset(&set, SIGWINCH);
  return set;
}

const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool TooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

// Leaves the alternate screen that curses enters, at its start and on its first
// refresh after a stop, so the last screen stays visible after the program ends.
void LeaveAlternateScreen() {
  refresh();
  if (const char* rmcup = Capability("rmcup"); rmcup != nullptr) putp(rmcup);
  // The normal screen's cursor is wherever the shell left it; tell curses so.
  mvcur(-1, -1, 0, 0);
  std::fflush(stdout);
  // Repaint the frame rows on the normal screen without clearing it, so row 25
  // keeps what the terminal showed before.
  wredrawln(stdscr, 0, std::min(LINES, ScreenRows - 1));
  ShownChanges = ~std::uint64_t{0};
}

// When the terminal is given back: rows 1 to 24 keep the frames, row 25 and
// everything below it are cleared for the shell, the cursor at row 25, column 1.
void ClearBelowFrames(bool clear = true) {
  if (const char* cup = Capability("cup"); cup != nullptr) putp(tiparm(cup, ScreenRows - 1, 0));
  if (const char* ed = Capability("ed"); clear && ed != nullptr) putp(ed);
  std::fflush(stdout);
}

// Gives the terminal back for good. Curses leaves the alternate screen on the way
// (rmcup), and on some terminal types (xterm-mono, xterm-r6, rxvt: "\E[2J\E[?47l\E8")
// that clears the screen first: entered just before, the alternate screen is what it
// clears and leaves, and the normal screen keeps the last screen.
void GiveTerminalBack() {
  if (const char* smcup = Capability("smcup"); smcup != nullptr) putp(smcup);
  std::fflush(stdout);  // before curses writes its own
  endwin();
  ClearBelowFrames();
}

attr_t ColourAttributes(const Cell& cell, short& pair) {
  attr_t attributes = A_NORMAL;
  int text = CursesColour[cell.TextColour & 7];
  if (cell.TextColour >= 8) {
    if (COLORS >= 16) {
      text += 8;
    } else {
      attributes |= A_BOLD;
    }
  }
  const int found = alloc_pair(text, CursesColour[cell.BackColour & 7]);
  pair = static_cast<short>(found < 0 ? 0 : found);
  return attributes;
}

void DrawCell(int column, int row, const Cell& cell) {
  short pair = 0;
  const attr_t attributes = has_colors() ? ColourAttributes(cell, pair) : A_NORMAL;
  wchar_t text[2] = {L' ', L'\0'};
  if (Unicode) {
    text[0] = static_cast<wchar_t>(common::Cp437ToUnicode[cell.Char]);
  } else {
    text[0] = static_cast<wchar_t>(common::Cp437Fallback(cell.Char));
  }
  cchar_t wide;
  setcchar(&wide, text, attributes, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &wide);
}

void DrawSizeNotice() {
  erase();
  const std::string notice =
      "quorvane needs a terminal of 80x25; this one is " + std::to_string(COLS) + "x" + std::to_string(LINES);
  mvaddnstr(0, 0, notice.c_str(), COLS);
  move(0, 0);
  refresh();
  ShownChanges = ~std::uint64_t{0};
}

void Show() {
  if (TooSmall()) {
    DrawSizeNotice();
    return;
  }
  if (ShownChanges != ChangeCount()) {
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        const Cell& cell = CellAt(column, row);
        // Cells the program never drew keep what the terminal showed before.
        if (cell.Written) DrawCell(column, row, cell);
      }
    }
    ShownChanges = ChangeCount();
  }
  move(CursorRow() - 1, CursorColumn() - 1);
  refresh();
}

// Takes a new terminal size, once its signal has come.
void TakeResize() {
  if (ResizePending == 0) return;
  ResizePending = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  ShownChanges = ~std::uint64_t{0};
}

// The suspend hook: a stop asked at the keyboard, at a key read or during a run.
void Suspend() {
  // Under a parent process in the same job (make, sh -c), the stop stops the parent too,
  // and the shell takes the terminal back as soon as the parent has stopped: before
  // this, or while it runs. Held off, as the terminal library's own handler does,
  // SIGTTOU cannot stop the restore then (fg would only clear that stop, before the
  // one below). A shell that has the terminal already is left its screen and its
  // modes; one that may be writing its prompt now keeps it, as nothing is cleared.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  const bool given = tcgetpgrp(STDIN_FILENO) == getpgrp();
  if (given) {
    endwin();
    // With no parent in the job, the shell waits for this stop before it writes.
    ClearBelowFrames(getpgid(getppid()) != getpgrp());
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  Install(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  Install(SIGTSTP, OnSignal);
  if (given) {
    // Curses goes back to the alternate screen on its first refresh, taking a new
    // terminal size on the way.
    LeaveAlternateScreen();
  } else {
    // Curses never gave the terminal up: its modes and the whole screen are made again.
    reset_prog_mode();
    ResizePending = 1;
    TakeResize();
    clearok(curscr, TRUE);
  }
  Show();
}

// What the key reader's wait ended with.
enum class Woken { Input, Signal, Timeout, Gone };

// Waits until standard input can be read, a signal comes or `milliseconds` pass (-1:
// no limit). The signals are held off from the last look at them to the wait, which
// lets them in: one that comes while the screen is written wakes the wait at once.
Woken WaitForInput(int milliseconds) {
  const sigset_t waking = WakingSignals();
  sigset_t outside;
  sigprocmask(SIG_BLOCK, &waking, &outside);
  if (common::PendingEndSignal != 0 || ResizePending != 0) {
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    return Woken::Signal;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, milliseconds < 0 ? nullptr : &limit, &outside);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &outside, nullptr);
  if (ready < 0) return error == EINTR || error == EAGAIN ? Woken::Signal : Woken::Gone;
  if (ready == 0) return Woken::Timeout;
  if ((input.revents & POLLNVAL) != 0) return Woken::Gone;
  return Woken::Input;  // a hang-up or an error too: the read tells which
}

class TerminalKeys final : public KeySource {
 public:
  int NextKey() override {
    for (;;) {
      common::EndIfSignalled();
      TakeResize();
      // Keys typed while the screen cannot be seen whole wait, in order, until it can.
      if (!TooSmall()) {
        if (next_ < current_.size()) return current_[next_++];
        if (!pressed_.empty()) {
          current_ = std::move(pressed_.front().Keys);
          pressed_.pop_front();
          next_ = 0;
          continue;
        }
      }
      // Only a real end of input loses the keyboard: a hung-up or closed terminal, an
      // end of file. A signal, a stop and a continue only wake the wait.
      if (gone_) return KeyboardGone;
      Show();
      switch (WaitForInput(decoder_.Holding() ? EscapeDelayMilliseconds : -1)) {
        case Woken::Signal: break;
        case Woken::Timeout: Decode(true); break;
        case Woken::Gone: gone_ = true; break;
        case Woken::Input: Read(); break;
      }
    }
  }

  void EndPress() override { next_ = current_.size(); }

 private:
  void Read() {
    char bytes[256];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      decoder_.Add(std::string_view(bytes, static_cast<std::size_t>(count)));
      Decode(false);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      Decode(true);
      gone_ = true;
    }
  }

  void Decode(bool waited) {
    while (std::optional<KeyPress> press = decoder_.Next(waited)) pressed_.push_back(std::move(*press));
  }

  KeyDecoder decoder_;
  std::deque<KeyPress> pressed_;  // whole presses not yet begun
  std::vector<int> current_;      // the press that the last key came from
  std::size_t next_ = 0;          // its next key
  bool gone_ = false;
};

TerminalKeys Keys;

// The terminal type as it may be shown: escaped, and not too long.
std::string Printable(const char* type) { return common::Escaped(std::string_view(type).substr(0, 40)); }

// Refuses a terminal type that is unknown, or that cannot place the cursor (the
// menu would be a blank screen that still acts on typed commands), before the
// terminal is touched: one line on standard error, like a missing terminal.
[[noreturn]] void Refuse(int status, const std::string& why) {
  std::fprintf(stderr,
               "quorvane: %s, so the menu cannot be shown; --count or --value writes a report without a terminal\n",
               why.c_str());
  throw common::ProgramEnd{status, {}};
}

void CheckTerminalType() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') Refuse(common::NoTerminalError, "TERM is not set");
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) {
    Refuse(common::NoTerminalError, "the terminal type \"" + Printable(type) + "\" is not known here");
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable)
    Refuse(common::UsageStatus, "the terminal type \"" + Printable(type) + "\" cannot place the cursor");
}

}  // namespace

void StartTerminal() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  Unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  CheckTerminalType();
  // Our handlers first, so curses leaves these signals to us.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) Install(signal, OnSignal);
  Install(SIGWINCH, OnResize);
  common::SetSuspendHook(Suspend);
  Terminal = newterm(nullptr, stdout, stdin);
  if (Terminal == nullptr) common::RaiseRuntimeError(common::NoTerminalError, "terminal");
  set_term(Terminal);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
  // Keys are read as the bytes the terminal sends (see TerminalKeys), not through curses.
  cbreak();
  noecho();
  nonl();
  LeaveAlternateScreen();
  SetKeySource(&Keys);
}

void StopTerminal() {
  if (Terminal == nullptr) return;
  SetKeySource(nullptr);
  Show();  // the last screen is what stays, even if no key was read since it was drawn
  GiveTerminalBack();
  delscreen(Terminal);
  common::SetSuspendHook(nullptr);
  Terminal = nullptr;
}

}  // namespace quorvane::screen
