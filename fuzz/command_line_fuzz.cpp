// Any command line (arguments separated by NUL bytes): the parser either gives a
// command line or refuses it with a usage error; nothing else escapes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  std::vector<std::string> arguments;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    arguments.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  try {
    shell::ParseCommandLine(arguments);
  } catch (const shell::UsageError& error) {
    if (std::string(error.what()).empty()) __builtin_trap();  // a refusal always says why
  }
  return 0;
}
