#include "screen/key_decoder.hpp"

#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "common/cp437.hpp"
#include "screen/keyboard.hpp"

namespace quorvane::screen {
namespace {

constexpr unsigned char Escape = 0x1B;

// A press and the bytes it takes; nothing while its bytes may still be coming.
struct Decoded {
  std::vector<int> Keys;
  std::size_t Used = 0;
};

Decoded Press(std::initializer_list<int> keys, std::size_t used) { return Decoded{std::vector<int>(keys), used}; }

// The code page 437 byte of a character, '?' where code page 437 lacks it.
int Cp437Key(wchar_t wide) {
  if (wide >= 32 && wide < 127) return static_cast<int>(wide);
  if (wide >= 0 && wide < 32) return KeyOther;
  for (int byte = 128; byte < 256; ++byte) {
    if (static_cast<wchar_t>(common::Cp437ToUnicode[static_cast<std::size_t>(byte)]) == wide) return byte;
  }
  return '?';
}

// The length of the well-formed UTF-8 character at the start of `bytes`, 0 if none.
std::size_t Utf8CharacterLength(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                             : first >= 0xE0 && first <= 0xEF ? 3
                             : first >= 0xF0 && first <= 0xF4 ? 4
                                                              : 0;
  if (length == 0 || bytes.size() < length) return 0;
  const auto second = static_cast<unsigned char>(bytes[1]);
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  const unsigned char low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

// One character at the start of `bytes`, which are not empty.
std::optional<Decoded> Character(std::string_view bytes, bool waited) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == '\r' || first == '\n') return Press({KeyEnter}, 1);
  if (first == 8 || first == 127) return Press({KeyBackspace}, 1);
  if (first == '\t') return Press({'\t'}, 1);
  if (first < 32) return Press({KeyOther}, 1);  // a control key
  if (first < 128) return Press({first}, 1);
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
  if (length == static_cast<std::size_t>(-2)) {
    // The start of a character whose other bytes have not come (yet).
    if (!waited) return std::nullopt;
    return Press({'?'}, bytes.size());
  }
  if (length == static_cast<std::size_t>(-1) || length == 0) {
    // A terminal that sends UTF-8 to a program in another locale: each byte of the
    // character is typed as '?', and the character is one press.
    if (const std::size_t whole = Utf8CharacterLength(bytes); whole > 1) {
      return Decoded{std::vector<int>(whole, '?'), whole};
    }
    // No character: its longest start that could still have been one is one '?'.
    std::size_t used = 1;
    for (std::size_t n = 2; n < bytes.size(); ++n) {
      state = {};
      if (std::mbrtowc(&wide, bytes.data(), n, &state) != static_cast<std::size_t>(-2)) break;
      used = n;
    }
    return Press({'?'}, used);
  }
  return Press({Cp437Key(wide)}, length);
}

// A control sequence after "Escape [" or "Escape O" at `from`: parameter and
// intermediate bytes, then a final byte. A byte that cannot be part of it ends it
// before that byte; the final byte of "Escape O M" is the keypad's Enter.
std::optional<Decoded> Sequence(std::string_view bytes, std::size_t from, bool waited) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      const bool keypadEnter = bytes[1] == 'O' && byte == 'M' && i == 2;
      return Press({keypadEnter ? KeyEnter : KeyOther}, i + 1);
    }
    if (byte < 0x20 || byte > 0x3F) return Press({KeyOther}, i);
  }
  if (!waited) return std::nullopt;
  return Press({KeyOther}, bytes.size());
}

// A press that starts with Escape.
std::optional<Decoded> EscapePress(std::string_view bytes, bool waited) {
  if (bytes.size() == 1) {
    if (!waited) return std::nullopt;
    return Press({KeyOther}, 1);
  }
  const int second = static_cast<unsigned char>(bytes[1]);
  if (second == '[' || second == 'O') {
    if (bytes.size() == 2) {
      if (!waited) return std::nullopt;
      return Press({KeyOther, second}, 2);  // Alt and '[' or 'O'
    }
    // A mouse report of the oldest form: "Escape [ M" and three bytes of any value.
    if (second == '[' && bytes[2] == 'M') {
      if (bytes.size() < 6 && !waited) return std::nullopt;
      return Press({KeyOther}, std::min<std::size_t>(bytes.size(), 6));
    }
    return Sequence(bytes, 2, waited);
  }
  if (static_cast<unsigned char>(second) == Escape) {
    // Alt and a cursor or function key; otherwise a second Escape is a press of its own.
    if (bytes.size() == 2 && !waited) return std::nullopt;
    if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
      std::optional<Decoded> key = EscapePress(bytes.substr(1), waited);
      if (!key) return std::nullopt;
      key->Keys.insert(key->Keys.begin(), KeyOther);
      ++key->Used;
      return key;
    }
    return Press({KeyOther}, 1);
  }
  // Alt and a character.
  std::optional<Decoded> key = Character(bytes.substr(1), waited);
  if (!key) return std::nullopt;
  key->Keys.insert(key->Keys.begin(), KeyOther);
  ++key->Used;
  return key;
}

}  // namespace

void KeyDecoder::Add(std::string_view bytes) {
  if (start_ > 0 && start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
  bytes_.append(bytes);
}

std::optional<KeyPress> KeyDecoder::Next(bool waited) {
  if (!Holding()) return std::nullopt;
  const std::string_view rest = std::string_view(bytes_).substr(start_);
  const std::optional<Decoded> press =
      static_cast<unsigned char>(rest[0]) == Escape ? EscapePress(rest, waited) : Character(rest, waited);
  if (!press) return std::nullopt;
  start_ += press->Used;
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
  return KeyPress{press->Keys};
}

}  // namespace quorvane::screen
