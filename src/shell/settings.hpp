#pragma once
// The settings' defaults and the report device.

#include <string>

namespace quorvane::shell {

// Where the printer device is reached: a file, appended to.
extern std::string PrinterPath;

// Every setting to its default; OutFile opened on the printer.
void SetDefaults();

// Switches OutFile between the printer and the console and flips ToConsole.
void ToggleDevice();

// Closes the printer and forgets the settings' streams (tests, program end).
void ResetDevices();

}  // namespace quorvane::shell
