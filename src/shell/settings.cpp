/*
 * Keeps the menu's settings and owns the report device. StartFrom comes first, because SetDefaults
 * opens the printer at the path it stores; ApplyStartSettings follows, or the defaults would wipe
 * out what it copies.
 */
#include "shell/settings.hpp"

#include <memory>

#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "screen/console.hpp"

namespace quorvane::shell {

std::string PrinterPath{common::DefaultPrinterPath};

report::RunSettings MenuSettings;
report::RunSettings StartingSettings;

namespace {
std::unique_ptr<common::PrinterSink> Printer;
screen::ConsoleSink Console;
}  // namespace

void StartFrom(const CommandLine& line) {
  tables::DataFileName = line.DataFileGiven ? line.DataFile : std::string{};
  PrinterPath = line.PrinterPath;
  generation::SeedSetting = line.Settings.Seed;
  StartingSettings = line.Settings;
}

void SetDefaults() {
  MenuSettings = {};
  generation::ItemLine.clear();
  // Set to true so that ToggleDevice takes its printer branch, whichever device was in use.
  common::ToConsole = true;
  ToggleDevice();
}

void ApplyStartSettings(const report::RunSettings& settings) {
  MenuSettings.Categories = settings.Categories;
  MenuSettings.PrintValue = settings.PrintValue;
  MenuSettings.ModifierPercent = settings.ModifierPercent;
}

void ToggleDevice() {
  if (common::ToConsole) {
    common::ToConsole = false;
    // The stream being left is closed first; the new one appends, so every
    // report written so far stays in the file.
    common::OutFile = nullptr;
    // Assigning the new sink alone would open it before the old one closed. OutFile is already
    // null, so it never points at a destroyed sink, even if opening throws.
    Printer.reset();
    Printer = std::make_unique<common::PrinterSink>(PrinterPath);
    common::OutFile = Printer.get();
  } else {
    common::ToConsole = true;
    common::OutFile = nullptr;
    Printer.reset();
    common::OutFile = &Console;
  }
}

void ResetDevices() {
  common::OutFile = nullptr;
  Printer.reset();
}

}  // namespace quorvane::shell
