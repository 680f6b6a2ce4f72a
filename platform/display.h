#pragma once
// The sysop's console: when the program runs on a terminal, the cell buffer of screen.h is
// shown there (CP437 glyphs as UTF-8, attributes as the 16 PC colours with blink). Only changed
// cells are redrawn. Without a terminal the door runs headless with the same cells.
namespace platform {

// Takes over the terminal on fd (alternate screen, hidden cursor while drawing); false when fd
// is not a terminal, the program then runs headless. A terminal smaller than 80 x 25 gets a
// clear message instead of the screen.
bool DisplayOpen(int fd);
bool DisplayActive();
// Brings the terminal up to date with the cells and the cursor.
void DisplayFlush();
// Leaves the terminal usable: final flush, modes restored, cursor shown. Safe to call twice and
// from a signal handler.
void DisplayClose();
// Only the restore of DisplayClose, async-signal-safe (one write of fixed bytes, no flush):
// leaves the alternate screen, resets colours, shows the cursor. For a crash inside the end.
void DisplayRestoreTerminal();

}  // namespace platform
