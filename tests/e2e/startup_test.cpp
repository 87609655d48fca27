// The program as a user meets it: the first screen, the settings it toggles, how it ends
// (option 14 or a signal) and how it refuses a bad data file or a missing terminal.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_menu.hpp"
#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

constexpr int kMenuTop = 6;  // first interior row of the main window

using Menu = expected::MenuLines;
using expected::DefaultMenu;
using expected::MenuWith;

// Rows 6-19, columns 2-79 hold exactly the fourteen lines, the rest of each row blank.
::testing::AssertionResult MenuShown(const Screen& s, const Menu& menu) {
  for (int i = 0; i < 14; ++i) {
    const int row = kMenuTop + i;
    const std::string got = s.Text(row, kInteriorCol, kInteriorWidth);
    const std::string want = Padded(menu[static_cast<std::size_t>(i)], kInteriorWidth);
    if (got != want) {
      return ::testing::AssertionFailure() << "row " << row << " is\n  |" << got << "|\nnot\n  |" << want << "|\n"
                                           << s.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// The text after the prompt in window 4, blanks trimmed; empty when nothing is typed.
std::optional<std::string> PromptEntry(const Screen& s) {
  const std::string line = s.Text(kPromptRow, kInteriorCol, kInteriorWidth);
  if (!line.starts_with(kOptionPrompt)) return std::nullopt;
  std::string entry = line.substr(kOptionPrompt.size());
  entry.erase(entry.find_last_not_of(' ') + 1);
  return entry;
}

struct Frame {
  int top;
  int bottom;
  int colour;
  const char* name;
};
// clang-format off
constexpr std::array<Frame, 3> kFrames{{
    {1,  4,  kCyan,    "title"},
    {5,  20, kGreen,   "main"},
    {21, 24, kMagenta, "prompt"},
}};
// clang-format on

// Every frame cell holds its double-line character in its window's colour on black.
::testing::AssertionResult FramesDrawn(const Screen& s) {
  std::string faults;
  int count = 0;
  for (const Frame& f : kFrames) {
    for (int row = f.top; row <= f.bottom; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        const bool top = row == f.top;
        const bool bottom = row == f.bottom;
        const bool side = col == 1 || col == Screen::kCols;
        if (!top && !bottom && !side) continue;
        std::string want;
        if (top) {
          want = col == 1 ? "╔" : col == Screen::kCols ? "╗" : "═";
        } else if (bottom) {
          want = col == 1 ? "╚" : col == Screen::kCols ? "╝" : "═";
        } else {
          want = "║";
        }
        const Cell& c = s.At(row, col);
        if (c.ch != want || c.fg != f.colour || c.bg != kBlack) {
          if (++count <= 8) {
            faults += "  " + std::string(f.name) + " frame at row " + std::to_string(row) + " col " +
                      std::to_string(col) + ": '" + c.ch + "' fg " + std::to_string(c.fg) + " bg " +
                      std::to_string(c.bg) + ", wanted '" + want + "' fg " + std::to_string(f.colour) + " bg 0\n";
          }
        }
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " frame cells wrong:\n" << faults << s.Dump();
}

// Waits until the prompt shows `entry` typed after it.
::testing::AssertionResult Echoed(TmuxSession& s, const std::string& entry) {
  return s.WaitFor([&entry](const Screen& scr) { return PromptEntry(scr) == entry; },
                   "\"" + entry + "\" echoed after the prompt");
}

// Types an option and Enter, and waits until the menu is drawn again with an empty prompt.
::testing::AssertionResult Choose(TmuxSession& s, const std::string& option, const Menu& after) {
  s.Type(option);
  if (auto echoed = Echoed(s, option); !echoed) return echoed;
  s.Press("Enter");
  return s.WaitFor([&after](const Screen& scr) { return PromptEntry(scr) == std::string() && MenuShown(scr, after); },
                   "the menu again after \"" + option + "\"");
}

std::vector<std::string> PrinterArgs(const TmuxSession& s) { return {"--printer", (s.Dir() / "Lpt1").string()}; }

TEST(Startup, FirstScreenHasFramesTitleMenuAndPrompt) {
  TmuxSession s;
  // No --data: the tables come from quorvane.dat in the current folder.
  std::filesystem::copy_file(QUORVANE_DATA_FILE, s.Dir() / "quorvane.dat");
  ASSERT_NO_FATAL_FAILURE(s.Start(PrinterArgs(s)));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return PromptEntry(scr) == std::string(); }, "the option prompt"));
  const Screen screen = s.Capture();

  EXPECT_TRUE(FramesDrawn(screen));
  EXPECT_NE(screen.Row(2).find("Quorvane"), std::string::npos) << screen.Dump();
  EXPECT_TRUE(MenuShown(screen, DefaultMenu()));
  EXPECT_EQ(screen.Text(kPromptRow, kInteriorCol, kInteriorWidth), Padded(kOptionPrompt, kInteriorWidth));
  EXPECT_EQ(screen.Text(23, kInteriorCol, kInteriorWidth), Padded("", kInteriorWidth));

  // Every window is on black, and the menu text is in the main window's green.
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      ASSERT_EQ(screen.At(row, col).bg, kBlack) << "row " << row << " col " << col << "\n" << screen.Dump();
    }
  }
  for (int row = kMenuTop; row < kMenuTop + 14; ++row) {
    for (int col = kInteriorCol; col < kInteriorCol + kInteriorWidth; ++col) {
      if (screen.At(row, col).ch == " ") continue;
      ASSERT_EQ(screen.At(row, col).fg, kGreen) << "row " << row << " col " << col;
    }
  }

  // The cursor waits right after the prompt, where typed text appears.
  EXPECT_TRUE(s.WaitForCursor(kPromptRow, kInteriorCol + static_cast<int>(kOptionPrompt.size())));
  EXPECT_EQ(s.ExitStatus(), std::nullopt) << "the program ended on its own";
}

TEST(Startup, TogglesCategoryAndDeviceTwice) {
  TmuxSession s;
  // Switching back to the printer must add to an earlier report, never rewrite it.
  const std::string earlier = "Earlier report\r\n";
  s.Dir().WriteFile("Lpt1", earlier);
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return MenuShown(scr, DefaultMenu()); }, "the first menu"));

  // A slip mended with the terminal's Backspace key: "35" becomes "3".
  s.Type("35");
  ASSERT_TRUE(Echoed(s, "35"));
  s.Press("BSpace");
  ASSERT_TRUE(Echoed(s, "3"));
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor(
      [](const Screen& scr) { return PromptEntry(scr) == std::string() && MenuShown(scr, MenuWith(3, "No )")); },
      "the menu again after \"3\""));
  // Escape and then a key typed with it in one write: the key is typed.
  s.Type(
      "\x1b"
      "3");
  ASSERT_TRUE(Echoed(s, "3"));
  s.Press("Enter");
  ASSERT_TRUE(
      s.WaitFor([](const Screen& scr) { return PromptEntry(scr) == std::string() && MenuShown(scr, DefaultMenu()); },
                "the menu again after Escape and \"3\""));
  ASSERT_TRUE(Choose(s, "10", MenuWith(10, "Console)")));
  ASSERT_TRUE(Choose(s, "10", DefaultMenu()));

  s.Type("14");
  ASSERT_TRUE(Echoed(s, "14"));
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.Dir().ReadFile("Lpt1").starts_with(earlier)) << s.Dir().ReadFile("Lpt1");
}

TEST(Startup, OnlyTheTextFourteenEndsAndTheScreenStays) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return MenuShown(scr, DefaultMenu()); }, "the first menu"));

  // Each converts to 14 but is not the text "14": the menu comes back.
  for (const std::string option : {" 14", "014", "+14", "$E"}) {
    SCOPED_TRACE("option \"" + option + "\"");
    ASSERT_TRUE(Choose(s, option, DefaultMenu()));
    ASSERT_EQ(s.ExitStatus(), std::nullopt) << "ended on \"" << option << "\"";
  }

  s.Type("14");
  ASSERT_TRUE(Echoed(s, "14"));
  s.Press("Enter");
  ASSERT_EQ(s.WaitForExit(), 0);

  // No alternate screen: the last screen is left as it was, the cursor under the frames.
  const Screen screen = s.Capture();
  EXPECT_TRUE(FramesDrawn(screen));
  EXPECT_TRUE(MenuShown(screen, DefaultMenu()));
  EXPECT_EQ(s.Cursor().first, 25) << "cursor not under the frames\n" << screen.Dump();
}

class Interrupted : public ::testing::TestWithParam<Ending> {};

TEST_P(Interrupted, EndsWithStatusOfTheSignal) {
  const Ending& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return PromptEntry(scr) == std::string(); }, "the option prompt"));
  ASSERT_TRUE(SendEnding(s, c));
  EXPECT_EQ(s.WaitForExit(), 128 + c.signal);
  EXPECT_TRUE(s.TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(Startup, Interrupted, ::testing::ValuesIn(kEndings), EndingName);

struct BadData {
  const char* name;
  std::optional<std::string> content;  // nothing: the file does not exist
  int status;
  std::string message;
};

void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

class DataFileError : public ::testing::TestWithParam<BadData> {};

TEST_P(DataFileError, EndsWithRuntimeErrorAndStatus) {
  const BadData& c = GetParam();
  TmuxSession s;
  if (c.content) s.Dir().WriteFile("bad.dat", *c.content);
  std::vector<std::string> args{"--data", c.content ? "bad.dat" : "missing.dat"};
  for (const auto& a : PrinterArgs(s)) args.push_back(a);
  ASSERT_NO_FATAL_FAILURE(s.Start(args));

  EXPECT_EQ(s.WaitForExit(), c.status);
  const Screen screen = s.Capture();
  EXPECT_TRUE(screen.Contains(c.message)) << "wanted \"" << c.message << "\"\n" << screen.Dump();
  EXPECT_FALSE(screen.Contains("<14>  Exit.")) << "the menu was shown\n" << screen.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Startup, DataFileError,
    ::testing::Values(
        BadData{"Missing", std::nullopt, 2, "Runtime error 2 at missing.dat."},
        BadData{"LettersAfterValue", "31\r\nFirst item\r\n4.0x\r\n", 106, "Runtime error 106 at bad.dat:3."},
        BadData{"LettersAfterThreshold", "12abc\r\nFirst item\r\n4.0\r\n", 106, "Runtime error 106 at bad.dat:1."},
        // Blank lines before a row are skipped but still counted.
        BadData{"BadSecondThreshold", "31\r\nFirst item\r\n4.0\r\n\r\n\r\n61abc\r\nSecond\r\n1.0\r\n", 106,
                "Runtime error 106 at bad.dat:6."},
        // A blank line after the threshold is the name, so the name lands on the value line.
        BadData{"NameOnValueLine", "31\r\n\r\nFirst item\r\n4.0\r\n", 106, "Runtime error 106 at bad.dat:3."},
        // A line feed alone does not end a line.
        BadData{"LoneLineFeedInName", "31\r\nFirst\nitem\r\n4.0x\r\n", 106, "Runtime error 106 at bad.dat:3."}),
    [](const ::testing::TestParamInfo<BadData>& param) { return std::string(param.param.name); });

// A path that holds escape sequences is shown escaped in the run-time error on the
// screen: the terminal's title stays as it was.
TEST(Startup, APrinterPathInTheErrorIsShownEscaped) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--printer", "/nonexist/\x1b]2;PWNED\a"})));
  EXPECT_EQ(s.WaitForExit(), 2);
  const Screen screen = s.Capture();
  EXPECT_TRUE(screen.Contains("Runtime error 2 at /nonexist/\\e]2;PWNED\\x07.")) << screen.Dump();
  EXPECT_EQ(s.PaneTitle().find("PWNED"), std::string::npos) << s.PaneTitle();
}

TEST(Startup, RefusesInputThatIsNoTerminal) {
  TempDir dir;
  const Finished run = RunShipped(dir, {"--printer", (dir / "Lpt1").string()});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(OneUsageLine(run.err));
  EXPECT_NE(run.err.find("--count"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(Startup, RefusesOutputThatIsNoTerminal) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "> out.txt"));
  EXPECT_EQ(s.WaitForExit(), 64);
  // Curses would happily write its escape codes into the file.
  EXPECT_EQ(s.Dir().ReadFile("out.txt"), "");
  EXPECT_TRUE(s.Capture().Row(1).starts_with("quorvane: ")) << s.Capture().Dump();
}

// Row 25 lies below every frame: what the terminal showed there before the program
// started is still there while it runs. At the end it is cleared for the shell, with the
// cursor at its start, so the prompt is not written over old text.
TEST(Startup, RowTwentyFiveKeepsWhatWasThereUntilTheEnd) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "", "printf '\\033[25;1HBEFORE-QUORVANE\\033[H'; "));
  ASSERT_TRUE(s.WaitFor(kOptionPrompt));
  EXPECT_EQ(s.Capture().Row(25), Padded("BEFORE-QUORVANE", Screen::kCols));
  s.Type("14");
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 0);
  const Screen after = s.Capture();
  EXPECT_TRUE(FramesDrawn(after));
  EXPECT_EQ(after.Row(25), Padded("", Screen::kCols)) << after.Dump();
  EXPECT_EQ(s.Cursor(), std::make_pair(25, 1));
}

// On a terminal larger than the screen, every row from 25 down is cleared at the end,
// whether option 14, a signal or a run-time error ends the program; rows 1 to 24 keep
// the frames, even when the error comes before any key is read (the last screen is
// shown before the terminal is given back).
struct Leaving {
  const char* name;
  const char* option;  // typed at the option prompt; nothing: SIGTERM
  int status;
  const char* message;  // what stands on row 25 afterwards
  const char* data = QUORVANE_DATA_FILE;
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

class LeavingLargeTerminal : public ::testing::TestWithParam<Leaving> {};

const std::string kOldText = [] {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "rc=05-KEEP";
  return text;
}();

TEST_P(LeavingLargeTerminal, ClearsFromRowTwentyFiveDown) {
  const Leaving& c = GetParam();
  TmuxSession s;
  s.SetSize(100, 40);
  // Every row of the terminal full of old text first.
  ASSERT_NO_FATAL_FAILURE(s.Start(
      {"--data", c.data, "--printer", (s.Dir() / "Lpt1").string()}, "",
      "i=1; while [ $i -le 40 ]; do printf '\\033[%d;1H%s' $i " + kOldText + "; i=$((i+1)); done; printf '\\033[H'; "));
  // A start-up error: the windows are drawn, the tables cannot be read, no key is read.
  const bool startUpError = c.status == 2;
  if (!startUpError) {
    ASSERT_TRUE(s.WaitFor(kOptionPrompt));
  }
  if (startUpError) {
  } else if (c.option != nullptr) {
    s.Type(c.option);
    s.Press("Enter");
    if (std::string_view(c.option) == "12") {
      ASSERT_TRUE(s.WaitFor("How many items"));
      s.Type("x");
      s.Press("Enter");
    }
  } else {
    ASSERT_TRUE(s.Signal(SIGTERM));
  }
  ASSERT_EQ(s.WaitForExit(), c.status);
  const std::vector<std::string> lines = s.CaptureLines();
  ASSERT_EQ(lines.size(), 40u);
  const Screen top = s.Capture();  // the first 25 rows and 80 columns
  EXPECT_TRUE(FramesDrawn(top));
  EXPECT_EQ(lines[24], c.message) << top.Dump();
  for (std::size_t row = 25; row < lines.size(); ++row) {
    EXPECT_EQ(lines[row], "") << "row " << row + 1 << " keeps old text";
  }
  EXPECT_EQ(s.Cursor(), std::make_pair(c.message[0] == '\0' ? 25 : 26, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, LeavingLargeTerminal,
    ::testing::Values(Leaving{"OptionFourteen", "14", 0, ""}, Leaving{"Term", nullptr, 128 + SIGTERM, ""},
                      Leaving{"RuntimeError", "12", 106, "Runtime error 106 at keyboard."},
                      Leaving{"StartUpError", nullptr, 2, "Runtime error 2 at missing.dat.", "missing.dat"}),
    [](const ::testing::TestParamInfo<Leaving>& param) { return std::string(param.param.name); });

// Whatever the terminal type, the program ends with the screen keeping what it showed:
// some types' exit sequence clears the screen before it leaves the alternate screen
// (xterm-mono, xterm-r6, rxvt: "\E[2J\E[?47l\E8"); others do not.
struct LeavingType {
  const char* name;
  const char* term;
  const char* option;  // typed at the option prompt; "12" is followed by letters for the count
  int status;
  const char* message;  // what stands on row 25 afterwards
};

void PrintTo(const LeavingType& c, std::ostream* os) { *os << c.name; }

class LeavingAnyTerminalType : public ::testing::TestWithParam<LeavingType> {};

TEST_P(LeavingAnyTerminalType, KeepsTheLastScreen) {
  const LeavingType& c = GetParam();
  TmuxSession s;
  s.SetSize(80, 30);  // room for the message below the frames
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "", std::string("export TERM=") + c.term + "; "));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, c.option));
  if (std::string_view(c.option) == "12") {
    ASSERT_TRUE(Answer(s, kCountPrompt, "x"));
  }
  ASSERT_EQ(s.WaitForExit(), c.status);
  const Screen screen = s.Capture();
  EXPECT_EQ(screen.At(1, 1).ch, "╔") << screen.Dump();
  EXPECT_EQ(screen.At(24, 80).ch, "╝") << screen.Dump();
  EXPECT_TRUE(MenuShown(screen, DefaultMenu()));
  EXPECT_EQ(screen.Row(25), Padded(c.message, Screen::kCols)) << screen.Dump();
  EXPECT_TRUE(s.TerminalRestored());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Startup, LeavingAnyTerminalType, ::testing::Values(
    LeavingType{"XtermMonoOptionFourteen",   "xterm-mono",     "14", 0,   ""},
    LeavingType{"XtermMonoRuntimeError",     "xterm-mono",     "12", 106, "Runtime error 106 at keyboard."},
    LeavingType{"XtermR6OptionFourteen",     "xterm-r6",       "14", 0,   ""},
    LeavingType{"RxvtRuntimeError",          "rxvt",           "12", 106, "Runtime error 106 at keyboard."},
    LeavingType{"Xterm256OptionFourteen",    "xterm-256color", "14", 0,   ""},
    LeavingType{"LinuxRuntimeError",         "linux",          "12", 106, "Runtime error 106 at keyboard."}),
    [](const ::testing::TestParamInfo<LeavingType>& param) { return std::string(param.param.name); });
// clang-format on

// A terminal type the program cannot use is refused in one line that names it, before
// anything is drawn.
struct OddTerminal {
  const char* name;
  const char* env;  // the env(1) arguments that set TERM
  int status;
  const char* says;
};

void PrintTo(const OddTerminal& c, std::ostream* os) { *os << c.name; }

class OddTerminalType : public ::testing::TestWithParam<OddTerminal> {};

TEST_P(OddTerminalType, IsRefusedInOneLine) {
  const OddTerminal& c = GetParam();
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {}), "2> err.txt", std::string("export ") + c.env + "; "));
  EXPECT_EQ(s.WaitForExit(), c.status);
  const std::string err = s.Dir().ReadFile("err.txt");
  EXPECT_TRUE(OneUsageLine(err));
  EXPECT_NE(err.find(c.says), std::string::npos) << err;
  EXPECT_NE(err.find("--count"), std::string::npos) << err;
  EXPECT_TRUE(s.TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(
    Startup, OddTerminalType,
    ::testing::Values(OddTerminal{"Dumb", "TERM=dumb", 64, "\"dumb\" cannot place the cursor"},
                      OddTerminal{"Unknown", "TERM=no-such-terminal", 25, "\"no-such-terminal\" is not known"},
                      OddTerminal{"Unset", "TERM=; unset TERM", 25, "TERM is not set"}),
    [](const ::testing::TestParamInfo<OddTerminal>& param) { return std::string(param.param.name); });

// Ctrl-Z gives the terminal back; on continuing, the whole screen comes back on the
// normal screen, so that option 14 still leaves it in the terminal.
TEST(Startup, SuspendAndContinueDrawTheScreenAgain) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.StartInShell(Args(s, {})));
  ASSERT_TRUE(s.WaitFor(kOptionPrompt));
  ASSERT_TRUE(Choose(s, "3", MenuWith(3, "No )")));
  ASSERT_TRUE(s.Suspend()) << "the shell takes keys again";
  s.Continue();
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return FramesDrawn(scr) && MenuShown(scr, MenuWith(3, "No )")); },
                        "the menu drawn again after fg"));
  s.Type("14");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitForShellPrompt());
  const Screen after = s.Capture();
  EXPECT_TRUE(FramesDrawn(after));
  EXPECT_TRUE(MenuShown(after, MenuWith(3, "No )")));
  ASSERT_NO_FATAL_FAILURE(s.RecordStatusFromShell());
  EXPECT_EQ(s.WaitForExit(), 0);
}

// A terminal below 80x25 gets a one-line notice and no key counts until it is large
// enough again; then the screen is drawn whole and the keys typed meanwhile are taken,
// in order.
TEST(Startup, TooSmallTerminalShowsNoticeUntilResized) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(s.WaitFor(kOptionPrompt));
  s.Resize(70, 20);
  ASSERT_TRUE(s.WaitFor("quorvane needs a terminal of 80x25; this one is 70x20"));
  s.Type("3");
  s.Press("Enter");
  s.Type("4");
  s.Press("Enter");
  s.Type("3");
  s.Press("Enter");
  s.Type("5");
  ASSERT_TRUE(s.WaitFor("quorvane needs a terminal of 80x25; this one is 70x20"));
  EXPECT_FALSE(s.Capture().Contains("Which option?")) << "keys acted on while the notice showed";
  s.Resize(80, 25);
  Menu menu = MenuWith(4, "No )");
  ASSERT_TRUE(s.WaitFor(
      [&menu](const Screen& scr) { return FramesDrawn(scr) && MenuShown(scr, menu) && PromptEntry(scr) == "5"; },
      "the whole screen at 80x25, the typed keys taken in order"));
  s.Press("BSpace");
  ASSERT_TRUE(Echoed(s, ""));
  s.Type("14");
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// Without --data the menu looks for quorvane.dat: here in the user's data folder of a
// HOME of the test's own, the current folder having none.
std::string OwnDataFolders(const TmuxSession& s) {
  return "HOME='" + (s.Dir() / "home").string() + "' XDG_DATA_DIRS='" + (s.Dir() / "none").string() +
         "'; export HOME XDG_DATA_DIRS; unset XDG_DATA_HOME; ";
}

TEST(Startup, TablesFromTheUsersDataFolder) {
  TmuxSession s;
  std::filesystem::create_directories(s.Dir() / "home/.local/share/quorvane");
  std::filesystem::copy_file(QUORVANE_DATA_FILE, s.Dir() / "home/.local/share/quorvane/quorvane.dat");
  ASSERT_NO_FATAL_FAILURE(s.Start(PrinterArgs(s), "", OwnDataFolders(s)));
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return MenuShown(scr, DefaultMenu()); }, "the menu"));
  s.Type("14");
  s.Press("Enter");
  EXPECT_EQ(s.WaitForExit(), 0);
}

// The program installed nowhere, so that whatever this machine has installed, no
// folder has the tables; and the hint is checked whole, however many rows the
// temporary folder's path makes it take.
TEST(Startup, NoTablesAnywhereNamesTheFoldersSearched) {
  TmuxSession s;
  s.SetProgram(QUORVANE_INSTALLED_NOWHERE_BINARY);
  ASSERT_NO_FATAL_FAILURE(s.Start(PrinterArgs(s), "", OwnDataFolders(s)));
  EXPECT_EQ(s.WaitForExit(), 2);
  const Screen screen = s.Capture();
  int row = 1;
  while (row < Screen::kRows && screen.Row(row).rfind("Runtime error 2 at quorvane.dat.", 0) != 0) ++row;
  ASSERT_LT(row, Screen::kRows) << screen.Dump();
  // The terminal wraps the line at 80 columns: the rows after the error, end to end, are it.
  std::string after;
  for (int next = row + 1; next <= Screen::kRows; ++next) after += screen.Row(next);
  const std::string dir = s.Dir().Path().string();
  const std::string hint = "No quorvane.dat in the current directory, " + dir + "/home/.local/share/quorvane, " + dir +
                           "/none/quorvane or " + QUORVANE_NOWHERE_DATA_DIR + "; --data FILE names the file to read.";
  EXPECT_EQ(after.substr(0, hint.size()), hint) << screen.Dump();
}

// The menu is a program of its own, quorvane-menu, which quorvane runs from beside
// itself or from the libexec folder an install puts it in. A copy of quorvane in a
// folder of its own, bin/, shows both places and the error without either.
TEST(Startup, MenuProgramBesideTheProgramOrInstalled) {
  for (const std::string place : {"bin", "libexec/quorvane", ""}) {
    TmuxSession s;
    const std::string dir = std::filesystem::canonical(s.Dir().Path()).string();
    std::filesystem::create_directories(s.Dir() / "bin");
    std::filesystem::copy_file(QUORVANE_BINARY, s.Dir() / "bin/quorvane");
    if (!place.empty()) {
      std::filesystem::create_directories(s.Dir() / place);
      std::filesystem::copy_file(QUORVANE_MENU_PROGRAM, s.Dir() / place / "quorvane-menu");
    }
    std::filesystem::copy_file(QUORVANE_DATA_FILE, s.Dir() / "quorvane.dat");
    s.SetProgram(dir + "/bin/quorvane");
    ASSERT_NO_FATAL_FAILURE(s.Start(PrinterArgs(s)));
    if (!place.empty()) {
      EXPECT_TRUE(s.WaitFor([](const Screen& scr) { return MenuShown(scr, DefaultMenu()); }, "the menu")) << place;
      s.Type("14");
      s.Press("Enter");
      EXPECT_EQ(s.WaitForExit(), 0) << place;
      continue;
    }
    EXPECT_EQ(s.WaitForExit(), 2);
    // The terminal wraps the hint at 80 columns: the rows, end to end, are it.
    std::string shown;
    for (const std::string& line : s.CaptureLines()) shown += line.size() == 80 ? line : line + "\n";
    EXPECT_NE(shown.find("Runtime error 2 at quorvane-menu.\nNo quorvane-menu in " + dir + "/bin or " + dir +
                         "/libexec/quorvane: the menu runs it, and it is installed with quorvane.\n"),
              std::string::npos)
        << shown;
  }
}

}  // namespace
}  // namespace quorvane::e2e
