#include "shell/settings.hpp"

#include <memory>

#include "common/settings.hpp"
#include "generation/item.hpp"
#include "screen/console.hpp"

namespace quorvane::shell {

std::string PrinterPath{common::DefaultPrinterPath};

StartSettings StartingSettings;

namespace {
std::unique_ptr<common::PrinterSink> Printer;
screen::ConsoleSink Console;
}  // namespace

void SetDefaults() {
  common::IncludeFlags = common::AllCategoriesOn;
  generation::ItemLine.clear();
  common::ValueModifier = 1.0;
  common::PrintValue = true;
  common::ToConsole = true;
  ToggleDevice();
}

void ApplyStartSettings(const StartSettings& settings) {
  common::IncludeFlags = settings.IncludeFlags;
  common::PrintValue = settings.PrintValue;
  common::ValueModifier = settings.ValueModifier;
}

void ToggleDevice() {
  if (common::ToConsole) {
    common::ToConsole = false;
    // The stream being left is closed first; the new one appends, so every
    // report written so far stays in the file.
    common::OutFile = nullptr;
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
