#pragma once
// Number and text writing: whole numbers, rounded reals and right-justified fields.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::common {

// Rounds to the nearest whole number, halves away from zero.
double RoundHalfAway(double value);

// Whether an already rounded value is a 32-bit whole number. A row value may be
// -2,147,483,648, the most negative one; a typed entry may not, so that a prompt
// refuses the same magnitude on either side of zero.
enum class WholeRange { Symmetric, Full };
bool FitsWhole32(double rounded, WholeRange range);

// The rounded value as a 32-bit whole number; error 207 at location when its
// magnitude is beyond 2,147,483,647.
std::int32_t RoundToWhole(double value, std::string_view location);

// Appends text with width minus its length blanks in front; longer text stays whole.
void AppendPadded(std::string& out, std::string_view text, int width);

// value rounded to no decimal places, without a decimal point, right-justified.
std::string FormatRounded(double value, int width);
void AppendRounded(std::string& out, double value, int width);

// value with exactly `decimals` digits after the point, rounded, never with an
// exponent, right-justified in width.
std::string FormatFixed(double value, int decimals, int width = 0);

// text with its first letter made a capital, for a sentence.
std::string Capitalised(std::string_view text);

// Appends a whole number in decimal digits, no blanks.
void AppendWhole(std::string& out, std::int64_t value);

}  // namespace quorvane::common
