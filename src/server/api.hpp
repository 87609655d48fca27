#pragma once
// The server's API, apart from the network: a path and its query parameters in,
// a status, a content type and a body out. The query parameters are the command
// line's report options by the same names, read by the command line's own parser,
// so a report of the API is byte for byte the batch report of that command line.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::server {

// The query parameters in the order given; a name may come more than once.
using Query = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  std::optional<std::uint32_t> Seed;  // a report's seed (also sent as X-Quorvane-Seed)
};

// A body of {"error": TEXT}, and a reply of it.
std::string ErrorJson(std::string_view text);
Reply ErrorReply(int status, std::string_view text);

// The API on the tables already loaded. The item generation is the program's
// own module state, so reports are made one at a time under the API's lock,
// whichever thread asks; one Api serves a process.
class Api {
 public:
  explicit Api(std::int64_t maxItems);

  // GET /api/report, /api/odds, /api/check and /api/options (the report options,
  // for the page); nullopt for any other path.
  std::optional<Reply> Answer(std::string_view path, const Query& query);

  Reply Report(const Query& query);
  Reply Odds(const Query& query);
  Reply Check(const Query& query);
  Reply Options() const;

 private:
  std::int64_t maxItems_;
  std::mutex generation_;
  std::string checkText_, checkJson_;  // the loaded file does not change
  std::uint32_t seedsDrawn_ = 0;
};

}  // namespace quorvane::server
