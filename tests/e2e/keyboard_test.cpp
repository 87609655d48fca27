// The keyboard at the table: a session that the referee suspends and continues again
// and again, types any byte into, or signals while the screen is being written, goes on
// or ends as asked, and never stops listening.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

// ---------------------------------------------------------------------------- Ctrl-Z and fg

// Where the program waits for the referee when Ctrl-Z comes.
enum class Waiting { Menu, Prompt, Pause };

struct Suspension {
  const char* name;
  Waiting where;
  TmuxSession::Parent parent;
};

void PrintTo(const Suspension& c, std::ostream* os) { *os << c.name; }

constexpr int kCycles = 10;
constexpr int kPauseCount = 30;  // a console report of three pages and the footer's

// The wait is on the screen as it was before Ctrl-Z, frames included, and nothing the
// shell wrote meanwhile is left.
bool AtTheWait(const Screen& scr, Waiting where) {
  if (!scr.Contains("╔") || !scr.Contains("╝") || scr.Contains("Stopped")) return false;
  switch (where) {
    case Waiting::Menu: return RowIs(scr, kPromptRow, kOptionPrompt) && RowIs(scr, 19, " <14>  Exit.");
    case Waiting::Prompt: return RowIs(scr, kPromptRow + 1, kCountPrompt);
    case Waiting::Pause: return RowIs(scr, kPromptRow, kPause) && RowIs(scr, kReportTop, " Magical Treasure");
  }
  return false;
}

class SuspendAndContinue : public ::testing::TestWithParam<Suspension> {};

// Ten times Ctrl-Z and fg, at the menu, at a prompt and at a report's pause, with the
// program the shell's own job and under a parent process: each time the shell gets the
// terminal, and the screen comes back; then the session goes on to its end.
TEST_P(SuspendAndContinue, TenTimesAndTheSessionGoesOn) {
  const Suspension& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.StartInShell(Args(s, {"--seed", "11"}), c.parent));
  ASSERT_TRUE(WaitForMenu(s));
  if (c.where == Waiting::Prompt) {
    ASSERT_TRUE(Answer(s, kOptionPrompt, "12"));
  } else if (c.where == Waiting::Pause) {
    ASSERT_TRUE(Answer(s, kOptionPrompt, "10"));
    ASSERT_TRUE(AskForItems(s, kPauseCount));
  }
  ASSERT_TRUE(s.WaitFor([&c](const Screen& scr) { return AtTheWait(scr, c.where); }, "the wait"));

  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ASSERT_TRUE(s.Suspend()) << "the shell takes keys again; program state " << s.ProgramState();
    s.Continue();
    ASSERT_TRUE(s.WaitFor([&c](const Screen& scr) { return AtTheWait(scr, c.where); }, "the wait drawn again after fg"))
        << "program state " << s.ProgramState();
  }

  switch (c.where) {
    case Waiting::Menu: ASSERT_TRUE(AskForItems(s, 3)); break;
    case Waiting::Prompt: ASSERT_TRUE(Answer(s, kCountPrompt, "3")); break;
    case Waiting::Pause:
      // The rest of the report, a page at a time, then its footer.
      for (int page = 0; page < 2; ++page) {
        s.Press("Space");
        ASSERT_TRUE(WaitForPause(
            s, [](const Screen& scr) { return !RowIs(scr, kReportTop, " Magical Treasure"); }, "the next page"));
      }
      s.Press("Space");
      ASSERT_TRUE(WaitForPause(
          s, [](const Screen& scr) { return RowIs(scr, 7, " Number of Items: " + std::to_string(kPauseCount)); },
          "the footer"));
      s.Press("Space");
      break;
  }
  ASSERT_TRUE(WaitForMenu(s));
  if (c.where != Waiting::Pause) {
    EXPECT_EQ(s.Dir().ReadFile("Lpt1"), BatchReport(s.Dir(), {"--seed", "11", "--count", "3"}));
  }
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  ASSERT_NO_FATAL_FAILURE(s.RecordStatusFromShell());
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.TerminalRestored());
}

using Parent = TmuxSession::Parent;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keyboard, SuspendAndContinue, ::testing::Values(
    Suspension{"MenuFromTheShell",       Waiting::Menu,   Parent::Shell},
    Suspension{"PromptFromTheShell",     Waiting::Prompt, Parent::Shell},
    Suspension{"PauseFromTheShell",      Waiting::Pause,  Parent::Shell},
    Suspension{"MenuUnderAParent",       Waiting::Menu,   Parent::SubShell},
    Suspension{"PromptUnderAParent",     Waiting::Prompt, Parent::SubShell},
    Suspension{"PauseUnderAParent",      Waiting::Pause,  Parent::SubShell}),
    [](const ::testing::TestParamInfo<Suspension>& param) { return std::string(param.param.name); });
// clang-format on

// ---------------------------------------------------------------------------- any byte typed

// Bytes a terminal may send that are no character the locale knows, or one that code
// page 437 has: each is typed as a character of the line ("?" where it cannot be shown)
// and the keyboard goes on answering.
struct TypedBytes {
  const char* name;
  const char* locale;
  std::string bytes;  // sent in one write, Enter after them
  const char* echo;   // what stands after the prompt before Enter
};

void PrintTo(const TypedBytes& c, std::ostream* os) { *os << c.name; }

class AnyByteTyped : public ::testing::TestWithParam<TypedBytes> {};

std::string InLocale(const char* locale) { return std::string("export LC_ALL=") + locale + "; "; }

// At the menu the line is no option: the menu comes back and takes the next one.
TEST_P(AnyByteTyped, AtTheMenuIsNoOptionAndTheKeyboardGoesOn) {
  const TypedBytes& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "", InLocale(c.locale)));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  s.TypeBytes(c.bytes);
  ASSERT_TRUE(s.WaitFor(std::string(kOptionPrompt) + c.echo));
  s.Press("Enter");
  ASSERT_TRUE(WaitForOptionPrompt(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "3"));
  ASSERT_TRUE(s.WaitFor("rings as an option?                   (No )"));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  EXPECT_EQ(s.WaitForExit(), 0);
}

// At the count prompt the line is no number: run-time error 106, as for letters.
TEST_P(AnyByteTyped, ForTheCountIsRuntimeError106) {
  const TypedBytes& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "", InLocale(c.locale)));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "12"));
  ASSERT_TRUE(s.WaitFor(kCountPrompt));
  s.TypeBytes(c.bytes);
  ASSERT_TRUE(s.WaitFor(std::string(kCountPrompt) + c.echo));
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 106);
  EXPECT_TRUE(s.Capture().Contains("Runtime error 106 at keyboard.")) << s.Capture().Dump();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keyboard, AnyByteTyped, ::testing::Values(
    TypedBytes{"AccentInTheCLocale",        "C",       "\xc3\xa9", "??"},
    TypedBytes{"FFInTheCLocale",            "C",       "\xff",     "?"},
    TypedBytes{"AccentInUtf8",              "C.UTF-8", "\xc3\xa9", "é"},
    TypedBytes{"FFInUtf8",                  "C.UTF-8", "\xff",     "?"},
    TypedBytes{"LoneContinuationInUtf8",    "C.UTF-8", "\x80",     "?"},
    TypedBytes{"LeadByteAloneInUtf8",       "C.UTF-8", "\xc3",     "?"},
    TypedBytes{"NoCodePageCharacterInUtf8", "C.UTF-8", "\xe2\x82\xac", "?"}),
    [](const ::testing::TestParamInfo<TypedBytes>& param) { return std::string(param.param.name); });
// clang-format on

// ---------------------------------------------------------------------------- a signal while drawing

// Output stopped with Ctrl-S, a key whose echo the program then cannot write, a signal
// from elsewhere, and Ctrl-Q: once the screen is written the program ends with
// 128 + the signal, without waiting for another key.
struct SignalWhileDrawing {
  const char* name;
  int signal;
};

void PrintTo(const SignalWhileDrawing& c, std::ostream* os) { *os << c.name; }

class SignalDuringABlockedWrite : public ::testing::TestWithParam<SignalWhileDrawing> {};

TEST_P(SignalDuringABlockedWrite, EndsOnceTheScreenIsWritten) {
  const SignalWhileDrawing& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  s.Press("C-s");
  s.Type("1");
  // The echo waits in the terminal's write until output is on again.
  ASSERT_TRUE(s.WaitFor([&s](const Screen&) { return s.ProgramSystemCall() == SYS_write; }, "the blocked write"))
      << "system call " << s.ProgramSystemCall();
  ASSERT_TRUE(s.Signal(c.signal));
  std::this_thread::sleep_for(100ms);
  s.Press("C-q");
  EXPECT_EQ(s.WaitForExit(2s), 128 + c.signal);
  EXPECT_TRUE(s.TerminalRestored());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keyboard, SignalDuringABlockedWrite, ::testing::Values(
    SignalWhileDrawing{"Term",   SIGTERM},
    SignalWhileDrawing{"Int",    SIGINT},
    SignalWhileDrawing{"HangUp", SIGHUP},
    SignalWhileDrawing{"Quit",   SIGQUIT}),
    [](const ::testing::TestParamInfo<SignalWhileDrawing>& param) { return std::string(param.param.name); });
// clang-format on

// A stop from elsewhere in that state stops the program once the screen is written: the
// shell gets the terminal back without another key, and fg goes on with the typed key.
TEST(Keyboard, StopDuringABlockedWriteStopsOnceTheScreenIsWritten) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.StartInShell(Args(s, {})));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  s.Press("C-s");
  s.Type("3");
  ASSERT_TRUE(s.WaitFor([&s](const Screen&) { return s.ProgramSystemCall() == SYS_write; }, "the blocked write"))
      << "system call " << s.ProgramSystemCall();
  ASSERT_TRUE(s.Signal(SIGTSTP));
  std::this_thread::sleep_for(100ms);
  s.Press("C-q");
  ASSERT_TRUE(s.WaitFor("Stopped", 2s));
  ASSERT_TRUE(s.WaitForShellPrompt());
  s.Continue();
  ASSERT_TRUE(s.WaitFor(std::string(kOptionPrompt) + "3"));
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor("rings as an option?                   (No )"));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  ASSERT_NO_FATAL_FAILURE(s.RecordStatusFromShell());
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
}  // namespace quorvane::e2e
