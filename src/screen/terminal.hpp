#pragma once
// The terminal backend: shows the console buffer with ncursesw and reads keys.

namespace quorvane::screen {

// Takes over the terminal (normal screen, no alternate screen) and becomes the
// key source; signals that end the program are turned into an orderly end.
void StartTerminal();

// Gives the terminal back with the last screen kept and the cursor on row 25.
// Safe to call when the terminal was never started.
void StopTerminal();

}  // namespace quorvane::screen
