#pragma once
// Shared pieces of the unit tests: a recording report stream, a check for the
// program's end, and the fixture that puts every subsystem back to its start.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "generation/dice.hpp"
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

// Every table a single closing row of this value, so that a draw needs only its
// category and sub-table rolls and always finds a row.
inline void UseOneRowTables(double value = 1.0) {
  tables::ResetItemTables();
  for (int t = 1; t <= tables::TableCount; ++t) tables::ItemTables[t][1] = {101, "Thing", value};
}

// Every piece of module state as at program start, before each test and again
// after it, so that a test that fails half-way leaves nothing to the next one.
// A test sets what it needs and never restores it by hand.
inline void ResetModuleState() {
  common::ResetSettings();
  common::ResetRunState();
  common::PendingEndSignal = 0;
  common::SetSuspendHook(nullptr);
  shell::ResetDevices();
  shell::PrinterPath = common::DefaultPrinterPath;
  shell::StartingSettings = {};
  shell::OptionText.clear();
  tables::ResetItemTables();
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
