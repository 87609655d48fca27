/*
 * Turns text into JSON strings and builds whole documents from them. Data-file text goes through
 * WriteJsonString, which copies plain stretches in blocks and escapes or converts the other bytes
 * singly; system text goes through AppendJsonSystemString, which keeps valid UTF-8. JsonWriter
 * appends both kinds to one growing text, and every value or key first passes BeforeValue, which
 * decides on the comma from the innermost open object or array.
 */
#include "common/json.hpp"

#include <cstdint>
#include <cstring>

#include "common/cp437.hpp"
#include "common/quoting.hpp"
#include "common/writing.hpp"

namespace quorvane::common {

// Grows the string to the worst case, writes in place and cuts back to the end returned: 3 bytes
// of text get 20 bytes of room, and a plain "abc" keeps 5 of them.
void AppendJsonString(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + JsonStringRoom(text.size()));
  out.resize(static_cast<std::size_t>(WriteJsonString(out.data() + start, text) - out.data()));
}

void AppendJsonSystemString(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  out.push_back('"');
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text.front());
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out += "\\\\x";  // the text \xHH, as a message shows the byte
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
      text.remove_prefix(1);
    } else if (length == 1) {
      if (byte == '"' || byte == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(byte));
      } else if (byte < 0x20) {
        static constexpr char Lower[] = "0123456789abcdef";
        out += "\\u00";
        out += Lower[byte >> 4];
        out += Lower[byte & 15];
      } else {
        out.push_back(static_cast<char>(byte));
      }
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  out.push_back('"');
}

namespace {

using json_detail::NeedsEscape;

// Reads sixteen bytes whatever they are, so the caller makes sure that many remain.
bool NeedsEscape(const char* sixteen) {
  return !json_detail::AllPlain(json_detail::Plain(json_detail::Load16(sixteen)));
}

}  // namespace

char* WriteJsonString(char* out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  *out++ = '"';
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::uint64_t word = 0;
  // Sixteen plain bytes at a time from the start, then eight, as long as there
  // are; the rest as the eight bytes or the sixteen that end the text.
  for (; size - i >= 16 && !NeedsEscape(text.data() + i); i += 16) {
    std::memcpy(out, text.data() + i, 16);
    out += 16;
  }
  // A loop stopped by an escape leaves sixteen or more, so here everything before i was copied
  // byte for byte and may be overwritten with itself. For 20 bytes, i is 16 and the 4 left are
  // written as bytes 4 to 19, starting 12 before out.
  if (size >= 16 && i < size && size - i < 16 && !NeedsEscape(text.data() + size - 16)) {
    std::memcpy(out - (16 - (size - i)), text.data() + size - 16, 16);
    out += size - i;
    i = size;
  }
  for (; size - i >= 8; i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (NeedsEscape(word)) break;
    std::memcpy(out, &word, 8);
    out += 8;
  }
  if (size >= 8 && i < size && size - i < 8) {
    // Fewer than eight left after plain bytes only: when the eight that end the
    // text are plain too, they are written whole, over the plain bytes just
    // written before the rest.
    std::memcpy(&word, text.data() + size - 8, 8);
    if (!NeedsEscape(word)) {
      std::memcpy(out - (8 - (size - i)), &word, 8);
      out += size - i;
      i = size;
    }
  }
  while (i < size) {
    // Tried again after each single byte, so one escape in a long text does not make the rest go
    // byte by byte.
    if (text.size() - i >= 8) {
      // Eight plain bytes at a time, as long as there are.
      std::memcpy(&word, text.data() + i, 8);
      if (!NeedsEscape(word)) {
        std::memcpy(out, &word, 8);
        out += 8;
        i += 8;
        continue;
      }
    }
    const char raw = text[i++];
    const auto byte = static_cast<std::uint8_t>(raw);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') [[likely]] {
      *out++ = raw;
    } else if (byte >= 0x80) {
      out = WriteCp437AsUtf8(out, byte);
    } else if (byte < 0x20) {
      std::memcpy(out, "\\u00", 4);
      out[4] = Hex[byte >> 4];
      out[5] = Hex[byte & 0x0F];
      out += 6;
    } else {
      out[0] = '\\';
      out[1] = raw;
      out += 2;
    }
  }
  *out++ = '"';
  return out;
}

// A value right after its key takes no comma; otherwise one goes before all but the first entry of
// the innermost level. In {"a":1,"b":2} the key "b" writes the comma and 2 only clears afterKey_.
// At the top level nothing is open and nothing is written.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) text_.push_back(',');
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text_.push_back('{');
  first_.push_back(true);
  return *this;
}

// Needs a matching BeginObject, as pop_back on an empty vector is undefined. The level outside
// already has its first flag cleared, so the next entry there gets a comma.
JsonWriter& JsonWriter::EndObject() {
  text_.push_back('}');
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text_.push_back('[');
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  text_.push_back(']');
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendJsonString(text_, name);
  text_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(text_, text);
  return *this;
}

JsonWriter& JsonWriter::SystemString(std::string_view text) {
  BeforeValue();
  AppendJsonSystemString(text_, text);
  return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  AppendWhole(text_, value);
  return *this;
}

// Copied unchecked: the caller answers for the text being a valid JSON number.
JsonWriter& JsonWriter::RawNumber(std::string_view number) {
  BeforeValue();
  text_ += number;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

}  // namespace quorvane::common
