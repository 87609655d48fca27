// Any keys typed at a number prompt: the number reader on typed lines either
// gives a number or ends with error 106 (a bad form) or 207 (beyond 32 bits),
// and the echo stays inside the prompt's window. A line feed stands for Enter,
// DEL for Backspace; the program ends with status 0 when the keys run out.

#include <cstddef>
#include <cstdint>

#include "common/numbers.hpp"
#include "common/runtime_error.hpp"
#include "common/writing.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  screen::ResetConsole();
  screen::SetWindow(2, 22, 79, 23);  // window 4's interior, where the prompts stand
  screen::ScriptedKeys keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      keys.Key(screen::KeyEnter);
    } else if (data[i] == 127) {
      keys.Key(screen::KeyBackspace);
    } else {
      keys.Key(data[i]);
    }
  }
  screen::SetKeySource(&keys);
  screen::KeyboardChars keyboard;
  try {
    // The prompts' three readings in turn: a modifier, a count, a value target.
    for (int turn = 0;; ++turn) {
      if (turn % 3 == 0) {
        common::RoundToWhole(common::ReadRealNumber(keyboard), keyboard.Location());
      } else if (turn % 3 == 1) {
        common::ReadWholeNumber(keyboard);
      } else {
        common::ReadRealNumber(keyboard);
      }
      if (screen::CursorRow() < 22 || screen::CursorRow() > 23) __builtin_trap();
    }
  } catch (const common::ProgramEnd& end) {
    if (end.Status != 0 && end.Status != 106 && end.Status != 207) __builtin_trap();
    if (end.Status != 0 && end.Message.rfind("Runtime error ", 0) != 0) __builtin_trap();
  }
  screen::SetKeySource(nullptr);
  return 0;
}
