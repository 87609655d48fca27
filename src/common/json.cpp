#include "common/json.hpp"

#include "common/cp437.hpp"

namespace quorvane::common {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // start of the run of bytes that need no escape
  const auto flush = [&](std::size_t end) { AppendCp437AsUtf8(out, text.substr(plain, end - plain)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte != '"' && byte != '\\' && byte >= 0x20) continue;
    flush(i);
    plain = i + 1;
    if (byte < 0x20) {
      out += "\\u00";
      out.push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 0x0F]);
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
    }
  }
  flush(text.size());
  out.push_back('"');
}

}  // namespace quorvane::common
