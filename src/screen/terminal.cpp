#include "screen/terminal.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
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

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  common::AddNotedSignals(action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked key read must return
  sigaction(signal, &action, nullptr);
}

const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool TooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

// Leaves the alternate screen that curses enters, so the last screen stays
// visible after the program ends.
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
void ClearBelowFrames() {
  if (const char* cup = Capability("cup"); cup != nullptr) putp(tiparm(cup, ScreenRows - 1, 0));
  if (const char* ed = Capability("ed"); ed != nullptr) putp(ed);
  std::fflush(stdout);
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

// The suspend hook: a stop asked at the keyboard, at a key read or during a run.
void Suspend() {
  endwin();
  ClearBelowFrames();
  Install(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Continued: curses goes back to the alternate screen on its first refresh.
  Install(SIGTSTP, OnSignal);
  LeaveAlternateScreen();
  Show();
}

// No key press: a resize, or a read that brought nothing.
constexpr int NoKey = -100;

// An Escape that curses did not turn into a key: the rest of an escape sequence
// it does not know is already waiting, and belongs to the same key press. Any
// other key after it is a key of its own, typed ahead, and is put back.
void SkipRestOfEscapeSequence() {
  nodelay(stdscr, TRUE);
  wint_t next = 0;
  int result = get_wch(&next);
  if (result == OK && (next == '[' || next == 'O')) {
    // A control sequence ends with a byte from '@' to '~'; SS3 is one byte long.
    const bool control = next == '[';
    while ((result = get_wch(&next)) == OK) {
      if (!control || (next >= 0x40 && next <= 0x7E)) break;
    }
  } else if (result == OK) {
    unget_wch(static_cast<wchar_t>(next));
  } else if (result == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  }
  nodelay(stdscr, FALSE);
}

int Translate(int result, wint_t key) {
  if (result == KEY_CODE_YES) {
    switch (key) {
      case KEY_RESIZE: return NoKey;
      case KEY_ENTER: return KeyEnter;
      case KEY_BACKSPACE: return KeyBackspace;
      default: return KeyOther;  // cursor, editing and function keys
    }
  }
  if (key == 13 || key == 10) return KeyEnter;
  if (key == 8 || key == 127) return KeyBackspace;
  if (key == '\t') return '\t';
  if (key == 27) {
    SkipRestOfEscapeSequence();
    return KeyOther;
  }
  if (key >= 32 && key < 127) return static_cast<int>(key);
  for (int byte = 128; byte < 256; ++byte) {
    if (common::Cp437ToUnicode[static_cast<std::size_t>(byte)] == key) return byte;
  }
  return KeyOther;  // control keys and characters that code page 437 lacks
}

class TerminalKeys final : public KeySource {
 public:
  int NextKey() override {
    // A read can fail once without cause right after a suspend; a keyboard that is
    // gone (end of input, hung-up terminal) fails at once every time.
    int failures = 0;
    for (;;) {
      // Checked before the read too: a signal that came while drawing would
      // otherwise wait for the next key.
      common::EndIfSignalled();
      if (!waiting_.empty() && !TooSmall()) {
        const int key = waiting_.front();
        waiting_.pop_front();
        return key;
      }
      Show();
      wint_t key = 0;
      errno = 0;
      const int result = get_wch(&key);
      common::EndIfSignalled();
      if (result == ERR) {
        if (errno == EINTR) continue;
        if (++failures < 3) continue;
        return KeyboardGone;
      }
      const int pressed = Translate(result, key);
      if (pressed == NoKey) continue;
      // Keys typed while the screen cannot be seen whole wait, in order, until it can.
      if (TooSmall()) {
        waiting_.push_back(pressed);
        continue;
      }
      return pressed;
    }
  }

 private:
  std::deque<int> waiting_;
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

bool HaveTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void StartTerminal() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  Unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  CheckTerminalType();
  // Our handlers first, so curses leaves these signals to us.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) Install(signal, OnSignal);
  common::SetSuspendHook(Suspend);
  Terminal = newterm(nullptr, stdout, stdin);
  if (Terminal == nullptr) common::RaiseRuntimeError(common::NoTerminalError, "terminal");
  set_term(Terminal);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  LeaveAlternateScreen();
  SetKeySource(&Keys);
}

void StopTerminal() {
  if (Terminal == nullptr) return;
  SetKeySource(nullptr);
  Show();  // the last screen is what stays, even if no key was read since it was drawn
  endwin();
  ClearBelowFrames();
  delscreen(Terminal);
  common::SetSuspendHook(nullptr);
  Terminal = nullptr;
}

}  // namespace quorvane::screen
