#pragma once
// Shared pieces of the unit tests: a recording report stream, a check for the
// program's end, data files held in memory, the steps of one item, and the
// fixture that puts every subsystem back to its start.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/windows.hpp"
#include "shell/menu.hpp"
#include "shell/settings.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::testing {

// Collects what is written; a line end is "\n".
class RecordingSink final : public common::TextSink {
 public:
  void Write(std::string_view text) override { Text += text; }
  void WriteLineEnd() override { Text += '\n'; }
  std::string Text;
};

// Runs body and returns how the program ended; fails the test if it did not end.
inline common::ProgramEnd EndOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const common::ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return {-1, {}};
}

// What `write` wrote into a buffered stream on a file, read back; the test
// fails, and nothing was written, when no file could be made.
template <typename Body>
std::string WrittenThroughABufferedStream(Body write) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file to write through";
    return {};
  }
  {
    common::BufferedSink buffered(fileno(file), "a file");
    write(buffered);
  }
  std::string written;
  std::rewind(file);
  char piece[4096];
  for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) written.append(piece, got);
  std::fclose(file);
  return written;
}

// Data files held in memory --------------------------------------------------

// Lines joined with CR LF, each line ended.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// A table of one closing row, worth 100 gp.
inline std::string OneRowTable(const std::string& name = "Filler") { return Lines({"101", name, "1.0"}); }

// Tables `from` to `to`, each a closing row named "Filler" and its number: three
// lines a table, so that a test can count the lines of what follows.
inline std::string OneRowTables(int from, int to) {
  std::string text;
  for (int t = from; t <= to; ++t) text += OneRowTable("Filler " + std::to_string(t));
  return text;
}

// The first table as given, then one-row tables up to `total` in all.
inline std::string FileWith(const std::string& first, int total = tables::TableCount) {
  return first + OneRowTables(2, total);
}

// Loads the tables from contents as the data file q.dat.
inline void LoadText(const std::string& contents) {
  tables::FileChars source("q.dat", contents);
  tables::LoadItemTablesFrom(source);
}

// Every table a single closing row of this value, so that a draw needs only its
// category and sub-table rolls and always finds a row.
inline void UseOneRowTables(double value = 1.0) {
  tables::ResetItemTables();
  for (int t = 1; t <= tables::TableCount; ++t) tables::ItemTables[t][1] = {101, "Thing", value};
}

// The dice seeded with n, as --seed n does.
inline void Seed(std::uint32_t n) {
  generation::SeedSetting = n;
  generation::SeedGenerator();
}

// One item, every step of it: table, row, name prefix and the finished line.
inline void MakeItem() {
  generation::ChooseTable();
  generation::ChooseRow();
  generation::AddNamePrefix();
  generation::FinishItem();
}

// These categories switched on (1 to 8), every other one off.
inline void OnlyCategories(const std::vector<int>& on) {
  common::IncludeFlags.fill(false);
  for (const int c : on) common::IncludeFlags[static_cast<std::size_t>(c)] = true;
}

// Every piece of module state as at program start (the data file's name
// aside), before each test and again after it, so that a test that fails
// half-way leaves nothing to the next one. A test sets what it needs and never
// restores it by hand.
inline void ResetModuleState() {
  common::ResetSettings();
  common::ResetRunState();
  common::PendingEndSignal = 0;
  common::SetSuspendHook(nullptr);
  shell::ResetDevices();
  shell::PrinterPath = common::DefaultPrinterPath;
  shell::StartingSettings = {};
  shell::MenuSettings = {};
  shell::OptionText.clear();
  tables::ResetItemTables();
  // Not empty, as at program start (search the folders), but the bare name, read
  // as given and never searched for, so that no test finds a file of the user's.
  tables::DataFileName = common::DefaultDataFile;
  generation::ResetGeneration();
  generation::SeedSetting.reset();
  screen::WindowTable = {};
  screen::ResetConsole();
  screen::SetKeySource(nullptr);
}

class Fresh : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModuleState();
    screen::SetKeySource(&keys);
  }
  void TearDown() override { ResetModuleState(); }
  screen::ScriptedKeys keys;
};

}  // namespace quorvane::testing
