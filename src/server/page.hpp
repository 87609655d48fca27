#pragma once
// The page's files (src/server/page), embedded in the program when it is built,
// so that the server reads no file and the page fetches nothing from elsewhere.

#include <span>
#include <string_view>

namespace quorvane::server {

struct PageFile {
  std::string_view Name;  // "index.html"
  std::string_view Bytes;
};

std::span<const PageFile> PageFiles();

}  // namespace quorvane::server
