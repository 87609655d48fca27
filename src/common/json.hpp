#pragma once
// Pieces of JSON documents written by hand: they stream an item at a time, and
// the data file's text is code page 437. Whole documents (the data check, the
// odds) use the builder, which puts the commas between members itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::common {

// A JSON string of 8-bit text: quotes, backslashes and control characters
// escaped, bytes 128-255 as their code page 437 characters in UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// A JSON string of the system's bytes (a path, a message that shows one): valid
// UTF-8 as it is, quotes, backslashes and control characters escaped, and each
// byte of invalid UTF-8 as the text \xHH, so that the document stays valid JSON.
void AppendJsonSystemString(std::string& out, std::string_view text);

// One JSON document, written in order: Key before each member's value.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  // The system's bytes (AppendJsonSystemString), not the data file's text.
  JsonWriter& SystemString(std::string_view text);
  JsonWriter& Number(std::int64_t value);
  // A number already written in JSON's form, such as "12.5000".
  JsonWriter& RawNumber(std::string_view number);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // The document so far, with a line end.
  std::string Text() const { return text_ + "\n"; }

 private:
  void BeforeValue();
  std::string text_;
  std::vector<bool> first_;  // per open object or array: nothing in it yet
  bool afterKey_ = false;
};
// The most that the JSON string of n bytes can take: quotes and six per byte.
constexpr std::size_t JsonStringRoom(std::size_t n) { return 2 + 6 * n; }
// The same written at out, which has JsonStringRoom(text.size()); returns the end.
char* WriteJsonString(char* out, std::string_view text);

}  // namespace quorvane::common
