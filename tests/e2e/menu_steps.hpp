#pragma once
// Steps a referee takes at the menu, shared by the end-to-end tests that drive it:
// where the prompts stand, the program's arguments, answering a prompt, and the keys
// and signals that end the program.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected_menu.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {

inline constexpr int kInteriorCol = 2;
inline constexpr int kInteriorWidth = 78;
inline constexpr int kPromptRow = 22;  // first interior row of window 4
inline constexpr int kReportTop = 6;   // first interior row of window 2
inline constexpr std::string_view kOptionPrompt = " Which option? ";
inline constexpr std::string_view kCountPrompt = " How many items do you want to print out? ";
inline constexpr std::string_view kPause = " Press any key to continue";

// The interior of a framed row holds text and blanks after it.
inline bool RowIs(const Screen& s, int row, std::string_view text) {
  return s.Text(row, kInteriorCol, kInteriorWidth) == Padded(text, kInteriorWidth);
}

// The shipped tables and a printer file in the session's own folder, then `extra`.
inline std::vector<std::string> Args(const TmuxSession& s, std::vector<std::string> extra) {
  std::vector<std::string> args{"--data", QUORVANE_DATA_FILE, "--printer", (s.Dir() / "Lpt1").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The option prompt stands alone on its row: nothing typed after it yet.
inline ::testing::AssertionResult WaitForOptionPrompt(TmuxSession& s) {
  return s.WaitFor([](const Screen& scr) { return RowIs(scr, kPromptRow, kOptionPrompt); }, "the option prompt");
}

// The menu is up and the option prompt has nothing typed after it.
inline ::testing::AssertionResult WaitForMenu(TmuxSession& s) {
  return s.WaitFor(
      [](const Screen& scr) {
        return RowIs(scr, kPromptRow, kOptionPrompt) && RowIs(scr, kPromptRow + 1, "") &&
               RowIs(scr, 19, expected::DefaultMenu()[13]);
      },
      "the menu with an empty option prompt");
}

// Types `entry` after `prompt`, waits for its echo, and presses Enter.
inline ::testing::AssertionResult Answer(TmuxSession& s, std::string_view prompt, const std::string& entry) {
  if (auto shown = s.WaitFor(prompt); !shown) return shown;
  s.Type(entry);
  if (auto seen = s.WaitFor(std::string(prompt) + entry); !seen) return seen;
  s.Press("Enter");
  return ::testing::AssertionSuccess();
}

// A page pause is up once its text is in window 4 and the cursor waits after it.
inline ::testing::AssertionResult WaitForPause(TmuxSession& s, const std::function<bool(const Screen&)>& page,
                                               std::string_view what) {
  auto shown = s.WaitFor([&page](const Screen& scr) { return page(scr) && RowIs(scr, kPromptRow, kPause); }, what);
  if (!shown) return shown;
  return s.WaitForCursor(kPromptRow, kInteriorCol + static_cast<int>(kPause.size()));
}

// Option 12 with `count` from the menu.
inline ::testing::AssertionResult AskForItems(TmuxSession& s, int count) {
  if (auto menu = WaitForMenu(s); !menu) return menu;
  if (auto option = Answer(s, kOptionPrompt, "12"); !option) return option;
  return Answer(s, kCountPrompt, std::to_string(count));
}

// The report that a batch run of the shipped tables gives for args, with the
// printer's line ends: what a printer run from the menu must have written.
inline std::string BatchReport(const TempDir& dir, std::vector<std::string> args) {
  const Finished run = RunShipped(dir, std::move(args));
  EXPECT_EQ(run.status, 0) << run.err;
  std::string crlf;
  for (char c : run.out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// A key that the terminal turns into a signal, or a signal sent to the program from
// outside: each ends it at once with 128 + the signal.
struct Ending {
  const char* name;
  const char* key;  // a key to press, or nothing to send `signal` from outside
  int signal;
};

inline void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

// clang-format off
inline constexpr std::array<Ending, 4> kEndings{{
    {"CtrlC",         "C-c",   SIGINT},
    {"CtrlBackslash", "C-\\",  SIGQUIT},
    {"Term",          nullptr, SIGTERM},
    {"HangUp",        nullptr, SIGHUP},
}};
// clang-format on

inline std::string EndingName(const ::testing::TestParamInfo<Ending>& param) { return param.param.name; }

// Presses the ending's key, or sends its signal to the program.
inline ::testing::AssertionResult SendEnding(TmuxSession& s, const Ending& ending) {
  if (ending.key != nullptr) {
    s.Press(ending.key);
  } else if (!s.Signal(ending.signal)) {
    return ::testing::AssertionFailure() << "no program to send signal " << ending.signal << " to";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quorvane::e2e
