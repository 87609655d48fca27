/*
 * Turns key codes from the one installed source into echoed, editable lines, and hands those to
 * the number reader a character at a time. ReadKeyboardLine and WaitForKeyPress both read through
 * the free NextKey, which ends the program when the source is gone or none is set. ScriptedKeys is
 * a source that plays back queued presses.
 */
#include "screen/keyboard.hpp"

#include "common/runtime_error.hpp"
#include "screen/console.hpp"

namespace quorvane::screen {
namespace {

KeySource* Keys = nullptr;
constexpr std::size_t MaxLineLength = 127;

int NextKey() {
  const int key = Keys != nullptr ? Keys->NextKey() : KeyboardGone;
  // A keyboard that cannot be read any more ends the program instead of asking forever.
  if (key == KeyboardGone) common::EndProgram(0);
  return key;
}

}  // namespace

void SetKeySource(KeySource* source) { Keys = source; }

std::string ReadKeyboardLine() {
  std::string line;
  for (;;) {
    const int key = NextKey();
    if (key == KeyEnter) {
      WriteLineEnd();
      return line;
    }
    if (key == KeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // Each stored character, a Tab included, was echoed as one cell, so one blank wipes it.
        MoveCursorBack();
        WriteChar(' ');
        MoveCursorBack();  // undoes the advance of the blank exactly, wrap included
      }
      continue;
    }
    // A full line drops further characters unechoed but still takes Backspace and Enter.
    if (key == '\t' && line.size() < MaxLineLength) {
      line.push_back('\t');
      WriteChar(' ');
    } else if (key >= 32 && key <= 255 && line.size() < MaxLineLength) {
      line.push_back(static_cast<char>(key));
      WriteChar(static_cast<std::uint8_t>(key));
    }
  }
}

void WaitForKeyPress() {
  NextKey();
  // Without this, the second key of Alt and a key would go into the next line read.
  Keys->EndPress();
}

int KeyboardChars::Peek() {
  if (!lineOpen_) {
    line_ = ReadKeyboardLine();
    position_ = 0;
    lineOpen_ = true;
  }
  if (position_ < line_.size()) {
    const int c = static_cast<unsigned char>(line_[position_]);
    return c == common::CtrlZ ? common::EndOfInput : c;
  }
  // Typing 12 yields '1', '2', '\r'; Peek repeats the '\r' until Get closes the line.
  return '\r';
}

int KeyboardChars::Get() {
  const int c = Peek();
  if (c == '\r') {
    lineOpen_ = false;
  } else if (c != common::EndOfInput) {
    ++position_;
  }
  return c;
}

void KeyboardChars::SkipLine() { lineOpen_ = false; }

void ScriptedKeys::Type(std::string_view text) {
  for (const char c : text) Key(static_cast<unsigned char>(c));
  Key(KeyEnter);
}

void ScriptedKeys::Key(int key) { presses_.push_back({key}); }

void ScriptedKeys::Press(std::vector<int> keys) { presses_.push_back(std::move(keys)); }

int ScriptedKeys::NextKey() {
  // Loops because Press can queue an empty press, which has no key to give.
  while (next_ >= current_.size()) {
    if (presses_.empty()) return KeyboardGone;
    current_ = std::move(presses_.front());
    presses_.pop_front();
    next_ = 0;
  }
  return current_[next_++];
}

}  // namespace quorvane::screen
