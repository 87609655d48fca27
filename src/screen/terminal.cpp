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
#include <cstring>
#include <cwchar>
#include <string>

#include "common/cp437.hpp"
#include "common/runtime_error.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"

namespace quorvane::screen {
namespace {

SCREEN* Terminal = nullptr;
bool Unicode = false;
volatile std::sig_atomic_t PendingSignal = 0;
volatile std::sig_atomic_t PendingSuspend = 0;
std::uint64_t ShownChanges = ~std::uint64_t{0};

// PC palette order to curses colour numbers.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void OnEndSignal(int signal) { PendingSignal = signal; }
void OnSuspendSignal(int) { PendingSuspend = 1; }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked key read must return
  sigaction(signal, &action, nullptr);
}

bool TooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

// Leaves the alternate screen that curses enters, so the last screen stays
// visible after the program ends.
void LeaveAlternateScreen() {
  refresh();
  if (const char* rmcup = tigetstr(const_cast<char*>("rmcup"));
      rmcup != nullptr && rmcup != reinterpret_cast<char*>(-1)) {
    putp(rmcup);
  }
  // The normal screen's cursor is wherever the shell left it; tell curses so.
  mvcur(-1, -1, 0, 0);
  std::fflush(stdout);
  // Repaint the frame rows on the normal screen without clearing it, so row 25
  // keeps what the terminal showed before.
  wredrawln(stdscr, 0, std::min(LINES, ScreenRows - 1));
  ShownChanges = ~std::uint64_t{0};
}

void MoveTerminalCursorBelowFrames() {
  if (const char* cup = tigetstr(const_cast<char*>("cup")); cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
    putp(tiparm(cup, ScreenRows - 1, 0));
  }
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

void Suspend() {
  PendingSuspend = 0;
  endwin();
  MoveTerminalCursorBelowFrames();
  Install(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Continued: curses goes back to the alternate screen on its first refresh.
  Install(SIGTSTP, OnSuspendSignal);
  LeaveAlternateScreen();
  Show();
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
      if (PendingSignal != 0) common::EndProgram(128 + PendingSignal);
      Show();
      wint_t key = 0;
      errno = 0;
      const int result = get_wch(&key);
      if (PendingSignal != 0) common::EndProgram(128 + PendingSignal);
      if (PendingSuspend != 0) {
        Suspend();
        continue;
      }
      if (result == ERR) {
        if (errno == EINTR) continue;
        if (++failures < 3) continue;
        return KeyboardGone;
      }
      if (TooSmall()) continue;  // keys wait until the whole screen can be seen
      if (result == KEY_CODE_YES) {
        switch (key) {
          case KEY_ENTER: return KeyEnter;
          case KEY_BACKSPACE: return KeyBackspace;
          default: continue;  // KEY_RESIZE and function keys are no key presses
        }
      }
      if (key == 13 || key == 10) return KeyEnter;
      if (key == 8 || key == 127) return KeyBackspace;
      if (key >= 32 && key < 127) return static_cast<int>(key);
      for (int byte = 128; byte < 256; ++byte) {
        if (common::Cp437ToUnicode[static_cast<std::size_t>(byte)] == key) return byte;
      }
    }
  }
};

TerminalKeys Keys;

}  // namespace

bool HaveTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void StartTerminal() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  Unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // Our handlers first, so curses leaves these signals to us.
  Install(SIGINT, OnEndSignal);
  Install(SIGTERM, OnEndSignal);
  Install(SIGHUP, OnEndSignal);
  Install(SIGTSTP, OnSuspendSignal);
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
  MoveTerminalCursorBelowFrames();
  delscreen(Terminal);
  Terminal = nullptr;
}

}  // namespace quorvane::screen
