#pragma once
// The bytes a terminal sends, made into key presses. Every byte belongs to a press:
// nothing a terminal can send is left waiting for a byte that never comes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::screen {

// One key press, as the keyboard module takes it (the Key constants of keyboard.hpp
// and characters 32-255 of code page 437). Most presses are one key. Alt and a key is
// Escape (KeyOther) and that key; a cursor or function key, a mouse report and any
// other escape sequence is one KeyOther. A pause takes a press whole; a typed line
// takes its keys one by one, so the character after Escape is typed.
struct KeyPress {
  std::vector<int> Keys;
  bool operator==(const KeyPress&) const = default;
};

// How long the rest of an escape sequence, or of a character's bytes, may take to
// come after its start before the start is taken as it stands.
inline constexpr int EscapeDelayMilliseconds = 25;

// Characters beyond ASCII are read in the encoding of LC_CTYPE (mbrtowc): one that
// code page 437 has is typed as its code page byte; one that it lacks, and every byte
// that is no character of the encoding, is typed as '?'.
class KeyDecoder {
 public:
  void Add(std::string_view bytes);
  // The next press among the bytes added. Bytes that may be the start of a longer
  // press (an Escape, part of a character) wait for more unless `waited` says the
  // escape delay has passed since they came; then they are a press as they stand.
  std::optional<KeyPress> Next(bool waited);
  // Bytes added and not yet given as a press.
  bool Holding() const { return start_ < bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t start_ = 0;
};

}  // namespace quorvane::screen
