#pragma once
// The keyboard: typed lines with echo and Backspace editing, single key presses,
// and the number reader's view of typed lines. Keys come from a KeySource, the
// terminal in the program and a script in tests.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.hpp"

namespace quorvane::screen {

inline constexpr int KeyEnter = -2;
inline constexpr int KeyBackspace = -3;
inline constexpr int KeyboardGone = -4;  // the keyboard can no longer be read at all
// A key press that is no character: Escape, a cursor, editing or function key, a
// control key. It ends a pause; a typed line ignores it.
inline constexpr int KeyOther = -5;

// Keys come in presses (see KeyPress in key_decoder.hpp): most presses are one key;
// Alt and a key is Escape (KeyOther) and that key.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Shows the console as it stands, then waits for a key: a character 32-255, a
  // Tab ('\t') or one of the Key constants above. The keys of a press come one by one.
  virtual int NextKey() = 0;
  // Drops the keys left of the press that the last key came from; a source whose
  // presses are all one key has none.
  virtual void EndPress() {}
};

void SetKeySource(KeySource* source);

// Reads a line in the active window: typed characters are echoed at the cursor
// (a Tab as one blank; it stays a Tab in the line, where it ends a number),
// Backspace erases, Enter ends the line and moves the cursor to the next row.
// Ends the program with status 0 when the keyboard is gone.
std::string ReadKeyboardLine();

// Waits for one key press, not echoed: any key, Escape and function keys included;
// a press of several keys (Alt and a key) is one press.
void WaitForKeyPress();

// The number reader's source on the keyboard: reads a new line whenever it needs
// characters, so an empty line leaves it waiting; errors point at "keyboard".
class KeyboardChars final : public common::CharSource {
 public:
  int Peek() override;
  int Get() override;
  void SkipLine() override;
  std::string Location() const override { return "keyboard"; }

 private:
  std::string line_;
  std::size_t position_ = 0;
  bool lineOpen_ = false;  // a typed line whose end has not been read yet
};

// Scripted keys for tests: each text is typed and ended with Enter unless it is
// a single key given with Key() or a press of several with Press().
class ScriptedKeys final : public KeySource {
 public:
  void Type(std::string_view text);  // the characters of text, each a press, then Enter
  void Key(int key);
  void Press(std::vector<int> keys);
  int NextKey() override;
  void EndPress() override { next_ = current_.size(); }
  bool Empty() const { return presses_.empty() && next_ >= current_.size(); }

 private:
  std::deque<std::vector<int>> presses_;
  std::vector<int> current_;  // the press that the last key came from
  std::size_t next_ = 0;      // its next key
};

}  // namespace quorvane::screen
