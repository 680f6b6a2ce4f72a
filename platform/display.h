#pragma once
// The sysop's console: when the program runs on a terminal, the cell buffer of screen.h is
// shown there (CP437 glyphs as UTF-8, attributes as the 16 PC colours with blink). Only changed
// cells are redrawn. Without a terminal the door runs headless with the same cells.
#include <cstddef>

namespace bixo::platform {

// Takes over the terminal on fd (alternate screen, hidden cursor while drawing); false when fd
// is not a terminal, the program then runs headless. A terminal smaller than 80 x 25 gets a
// clear message instead of the screen.
bool DisplayOpen(int fd);
bool DisplayActive();
// Brings the terminal up to date with the cells and the cursor, from the cells written since
// the last flush.
void DisplayFlush();
// How many cells the last flush compared with the terminal (what a flush costs).
int DisplayCellsCompared();
// Leaves the terminal usable: final flush, modes restored, cursor shown, and the last screen
// printed on the terminal's normal screen (so it stays above the shell prompt). Safe to call
// twice.
void DisplayClose();
// Tests: no terminal taken over, and none left from an earlier one (the end's report line goes
// nowhere).
void ResetDisplay();
// Only the restore of DisplayClose, async-signal-safe (no flush, no allocation): leaves the
// alternate screen, resets colours, shows the cursor, prints the cells as they are. For a crash
// inside the end.
void DisplayRestoreTerminal();
// Around a program run from the door: Suspend gives the terminal back as it was (normal screen,
// colours reset, cursor shown) without printing the last screen; Resume takes it again and
// draws every cell at the next flush. The terminal's descriptor while active, else -1.
void DisplaySuspend();
void DisplayResume();
int DisplayFd();
// Writes one line (and a line end) on the sysop's terminal, also after the display has closed:
// below the printed last screen. Nothing without a terminal. Async-signal-safe.
void DisplayReportLine(const char* text, size_t len);

}  // namespace bixo::platform
