#pragma once
// A real terminal for screen tests: a program runs in a detached tmux session at exactly 80 x 25
// (no status line), on a private tmux server with its own socket and an empty configuration,
// so tests never touch a user's tmux and may run in parallel. The pane stays after the program
// ends (remain-on-exit), so the last screen and the exit status can still be read.
//
//   tmuxtest::Session s;
//   ASSERT_TRUE(tmuxtest::Start(s, "exec build/raptoets"));   // a /bin/sh command line
//   ASSERT_TRUE(tmuxtest::WaitForText(s, "Start spel"));       // bounded poll, 10 s default
//   tmuxtest::SendKeys(s, "1");                                // literal text
//   tmuxtest::SendKey(s, "F1");                                // tmux key names: Enter, Up, M-q, C-c
//   std::string text = tmuxtest::Capture(s);                   // rows joined by '\n'
//   auto cells = tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s));  // glyph + colours
//   tmuxtest::Query(s, "#{alternate_on}");                     // any tmux format of the pane
//   int status; tmuxtest::WaitForExit(s, 10000, &status);
//   // the destructor (or Kill) ends the server and removes its files
//
// Text is UTF-8 as the terminal shows it: CP437 glyphs appear as their Unicode characters.
#include <string>
#include <vector>

namespace tmuxtest {

struct Session {
  std::string socket;   // the private server's socket
  std::string config;   // its configuration file
  std::string target = "main";
  bool started = false;
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();
};

// A word for a shell command line: path in single quotes, so spaces and the like stay in it.
std::string Quoted(const std::string& path);

// Starts shellCommand (run by /bin/sh) in a new detached session of cols x rows; false on failure.
bool Start(Session& s, const std::string& shellCommand, int cols = 80, int rows = 25);
// Types text literally.
void SendKeys(const Session& s, const std::string& text);
// Presses one key by its tmux name ("Enter", "Escape", "Up", "F1", "Home", "BTab", "M-q", "C-c").
void SendKey(const Session& s, const std::string& keyName);
// The visible pane as text, one line per row (trailing blanks trimmed by tmux).
std::string Capture(const Session& s);
// The visible pane with its SGR escape sequences (capture-pane -e), trailing blanks kept.
std::string CaptureWithEscapes(const Session& s);

// One cell of a captured pane: its glyph and rendition. Colours are palette numbers 0-15
// (8-15 the bright ones), -1 for the terminal's default colour.
struct StyledCell {
  std::string glyph = " ";
  int fg = -1, bg = -1;
  bool bold = false, blink = false;
};
// Splits a CaptureWithEscapes text into rows of cells.
std::vector<std::vector<StyledCell>> ParseStyled(const std::string& captured);

// A tmux format expanded for the pane, e.g. "#{alternate_on}", "#{cursor_flag}", "#{pane_pid}",
// "#{cursor_x},#{cursor_y}", "#{pane_dead}".
std::string Query(const Session& s, const std::string& format);
// Polls the pane (every 20 ms) until text appears; false after timeoutMs.
bool WaitForText(const Session& s, const std::string& text, int timeoutMs = 10000);
// Polls until the pane's program has ended; its exit status into *status (when given).
bool WaitForExit(const Session& s, int timeoutMs = 10000, int* status = nullptr);
// Ends the server and removes its socket and configuration (also done by the destructor).
void Kill(Session& s);

}  // namespace tmuxtest
