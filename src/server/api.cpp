#include "server/api.hpp"

#include <exception>

#include "common/json.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "report/formats.hpp"
#include "report/report.hpp"
#include "report/run_settings.hpp"
#include "shell/batch.hpp"
#include "shell/options.hpp"
#include "tables/check.hpp"

namespace quorvane::server {
namespace {

using shell::UsageError;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The option of the run's table whose long name is "--" + name exactly: a
// query parameter is never an abbreviation.
const shell::Option* OptionNamed(std::string_view name) {
  for (const shell::Option& option : shell::Options()) {
    if (option.Name.substr(2) == name && option.Name.starts_with("--")) return &option;
  }
  return nullptr;
}

// A switch given as a parameter: "explain", "explain=1" or "explain=true" turn it
// on; "explain=0" or "explain=false" leave it off, as if it were not given.
bool SwitchOn(const shell::Option& option, std::string_view value) {
  for (const std::string_view on : {"", "1", "true", "on", "yes"}) {
    if (value == on) return true;
  }
  for (const std::string_view off : {"0", "false", "off", "no"}) {
    if (value == off) return false;
  }
  throw UsageError(std::string(option.Name) + " is a switch: on (1, true) or off (0, false), not " + Quoted(value));
}

// The command line that the query parameters are, after the arguments given:
// each report option once per time it is named, its value attached.
std::vector<std::string> CommandLineOf(std::vector<std::string> arguments, const Query& query) {
  for (const auto& [name, value] : query) {
    const shell::Option* option = OptionNamed(name);
    if (option == nullptr) throw UsageError(shell::UnknownOptionText("--" + name));
    if (option->Scope != shell::OptionScope::Report) {
      throw UsageError(std::string(option->Name) +
                       " is no query parameter: a request sets a report's options only, never a file or a mode");
    }
    if (option->Argument.empty()) {
      if (SwitchOn(*option, value)) arguments.emplace_back(option->Name);
    } else {
      arguments.push_back(std::string(option->Name) + "=" + value);
    }
  }
  return arguments;
}

// The command line of a request, or the usage error the command line would print.
struct Parsed {
  shell::CommandLine Line;
  std::optional<Reply> Error;
};

Parsed Parse(std::vector<std::string> lead, const Query& query, shell::RunMode mode, std::string_view needs) {
  Parsed parsed;
  try {
    parsed.Line = shell::ParseCommandLine(CommandLineOf(std::move(lead), query));
    if (parsed.Line.Mode != mode) throw UsageError(std::string(needs));
  } catch (const UsageError& error) {
    parsed.Error = ErrorReply(400, "quorvane: " + std::string(error.what()));
  }
  return parsed;
}

// The media type of a format's output. The text formats' bytes are the data
// file's own, code page 437; the others write UTF-8.
std::string ContentTypeOf(std::string_view format) {
  if (format == "json") return "application/json";
  if (format == "csv") return "text/csv; charset=utf-8; header=present";
  if (format == "markdown") return "text/markdown; charset=utf-8";
  return "text/plain; charset=IBM437";
}

}  // namespace

std::string ErrorJson(std::string_view text) {
  common::JsonWriter json;
  json.BeginObject().Key("error").String(text).EndObject();
  return json.Text();
}

Reply ErrorReply(int status, std::string_view text) {
  return {.Status = status, .ContentType = "application/json", .Body = ErrorJson(text), .Seed = {}};
}

Api::Api(std::int64_t maxItems) : maxItems_(maxItems) {
  // As --check finds the file: the settings as at start.
  report::ApplyRunSettings(report::RunSettings{});
  checkText_ = tables::CheckText(shell::DataCheckSummary());
  checkJson_ = tables::CheckJson(shell::DataCheckSummary());
}

std::optional<Reply> Api::Answer(std::string_view path, const Query& query) {
  if (path == "/api/report") return Report(query);
  if (path == "/api/odds") return Odds(query);
  if (path == "/api/check") return Check(query);
  if (path == "/api/options") return Options();
  return std::nullopt;
}

Reply Api::Report(const Query& query) {
  Parsed parsed =
      Parse({}, query, shell::RunMode::Report, "a report needs count, value or budget (/api/report?count=10)");
  if (parsed.Error) return *parsed.Error;
  report::RunSettings settings = parsed.Line.Settings;
  const std::string limit =
      "this server's limit of " + std::to_string(maxItems_) + " items (quorvane serve --max-items)";
  if (settings.Count && *settings.Count > maxItems_) {
    return ErrorReply(413, "a report of " + std::to_string(*settings.Count) + " items passes " + limit);
  }
  settings.ItemLimit = maxItems_;
  const std::lock_guard lock(generation_);
  // A seed drawn here is the report's, so that the command line can make it again.
  if (!settings.Seed) settings.Seed = generation::TimeOfDaySeed() ^ (++seedsDrawn_ * 0x9E3779B9u);
  try {
    if (report::RunNeverEnds(settings)) {
      return ErrorReply(400, "quorvane: " + std::string(generation::NothingWorthText));
    }
    common::StringSink out;
    report::PrinterReport(settings, out);
    if (report::RunStoppedAtItemLimit())
      return ErrorReply(413, "the report stopped at " + limit + ", short of its target");
    return {.Status = 200,
            .ContentType = ContentTypeOf(settings.Format->Name),
            .Body = std::move(out.Text),
            .Seed = settings.Seed};
  } catch (const common::ProgramEnd& end) {
    // A report cut short leaves its item half made; the next starts clean.
    generation::ResetGeneration();
    return ErrorReply(500, end.Message);
  } catch (const std::exception& error) {
    generation::ResetGeneration();
    return ErrorReply(500, "quorvane: internal error: " + std::string(error.what()));
  }
}

Reply Api::Odds(const Query& query) {
  Parsed parsed = Parse({"--odds", "--format=json"}, query, shell::RunMode::Odds, "/api/odds makes no report");
  if (parsed.Error) return *parsed.Error;
  const bool json = parsed.Line.Settings.Format->Name == "json";
  const std::lock_guard lock(generation_);
  report::ApplyRunSettings(parsed.Line.Settings);
  const generation::DrawOdds odds = generation::WorkOutOdds();
  return {.Status = 200,
          .ContentType = ContentTypeOf(parsed.Line.Settings.Format->Name),
          .Body = json ? generation::OddsJson(odds) : generation::OddsText(odds),
          .Seed = {}};
}

Reply Api::Check(const Query& query) {
  Parsed parsed = Parse({"--check", "--format=json"}, query, shell::RunMode::Check, "/api/check makes no report");
  if (parsed.Error) return *parsed.Error;
  const bool json = parsed.Line.Settings.Format->Name == "json";
  return {.Status = 200,
          .ContentType = ContentTypeOf(parsed.Line.Settings.Format->Name),
          .Body = json ? checkJson_ : checkText_,
          .Seed = {}};
}

Reply Api::Options() const {
  common::JsonWriter json;
  json.BeginObject().Key("options").BeginArray();
  for (const shell::Option& option : shell::Options()) {
    if (option.Scope != shell::OptionScope::Report) continue;
    std::string help(option.Help);
    for (char& c : help) {
      if (c == '\n') c = ' ';
    }
    json.BeginObject().Key("name").String(option.Name.substr(2));
    json.Key("argument").String(option.Argument).Key("help").String(help).EndObject();
  }
  json.EndArray().Key("categories").BeginArray();
  for (int n = 1; n <= common::CategoryCount; ++n) json.String(generation::CategoryName(n));
  json.EndArray().Key("formats").BeginArray();
  for (const report::OutputFormat& format : report::OutputFormats()) json.String(format.Name);
  json.EndArray().Key("max_items").Number(maxItems_).EndObject();
  return {.Status = 200, .ContentType = "application/json", .Body = json.Text(), .Seed = {}};
}

}  // namespace quorvane::server
