#pragma once
// Text from outside the program (paths, environment values, command-line
// arguments) shown in a message: as it is where it is printable UTF-8, escaped
// where a terminal would act on it or could not show it.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::common {

// The length of the valid UTF-8 sequence that starts text (1 to 4), or 0 when it
// starts with a byte that begins none: a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF or a sequence cut short.
std::size_t Utf8SequenceLength(std::string_view text);

// text for a message, as GNU tools quote names: printable UTF-8 as it is; a tab,
// line feed, carriage return and escape as \t, \n, \r and \e; every other control
// character (C0, DEL and C1) and every byte of invalid UTF-8 as \xHH; and the
// backslash as \\, so that what is shown reads back as one text.
std::string Escaped(std::string_view text);

}  // namespace quorvane::common
