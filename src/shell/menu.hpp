#pragma once
// Start-up, the main menu and the option loop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::shell {

inline constexpr std::size_t OptionTextLength = 10;

extern std::string OptionText;

// Start-up, then the option loop; leaves only by ending the program.
void MainMenuLoop();
void SetUpScreen();
// "Seed N" at the right end of the title line, so that a session the referee
// liked can be had again with --seed N; the prompt window is active again after it.
void ShowSeed(std::uint32_t seed);
void ShowMenu();
// The option loop alone, on screen and settings already set up.
void RunOptionLoop();

// Leading blanks, an optional sign, then decimal digits or "$" and hex digits,
// and nothing after them; numbers beyond 16 bits count as no number.
std::optional<std::int16_t> ConvertOptionText(std::string_view text);

}  // namespace quorvane::shell
