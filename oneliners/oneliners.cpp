// The oneliners door's screens: the wall (a title, the last fifteen entries, each its date in
// the caller's style, the name and the text, then a rule), the question on row 20 and the field
// on row 21, in the session's language. Every entry is made harmless before it is
// written, so what one caller left can never clear, recolour or expand anything on another's
// screen; what a caller types is held to plain characters besides.
#include "oneliners/oneliners.h"

#include <cerrno>
#include <string_view>

#include <bixo/door/console/door_files.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/line_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/clock_text.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_lifecycle.h>
#include <bixo/door/session/door_log.h>
#include <bixo/door/texts/file_display.h>
#include <bixo/platform/files.h>
#include "oneliners/wall.h"
#include "oneliners/wall_texts.h"
#include "oneliners/wall_league.h"
#include <bixo/util/text_helpers.h>

namespace oneliners {

using namespace bixo::door::console;

namespace {

// The wall is read from its end: a file that a sysop let grow (or another program wrote) may
// be of any size, and its newest lines are the ones shown and kept.
constexpr size_t kFileMax = 1 << 20;   // a wall of 200 lines is far smaller
constexpr uint8_t kDateWidth = 6, kNameWidth = 11;
constexpr uint8_t kNameCol = kDateWidth + 2, kTextCol = kNameCol + kNameWidth + 1;
constexpr uint8_t kQuestionRow = 20, kFieldRow = 21, kFieldCol = 3;
constexpr uint8_t kEsc = 27, kEnter = 13;

// The wall's newest entries as they are on disk now (none when there is no file yet). A wall
// that is there but cannot be read (a link planted in a shared directory) is named in the log.
std::vector<WallEntry> LoadWall() {
  auto file = DoorReadFileTail(WallPath(), kFileMax);
  if (!file && errno != ENOENT)
    bixo::door::session::LogFileProblem("Oneliners: cannot read the wall " + WallPath() + ": " +
                                  bixo::platform::FailureReason(WallPath(), errno));
  return file ? ReadWall(*file) : std::vector<WallEntry>{};
}

// A rule across the screen on row y.
void Rule(uint8_t y) {
  DoorGotoXY(1, y);
  DoorTextColor(1);
  DoorRepeatChar('\xC4', 79);
}

// The title, the last entries (date, name, text in their colours), the rule below.
void ShowWall(const std::vector<WallEntry>& entries) {
  DoorClrScr();
  DoorTextColor(14);
  DoorGotoXY(31, 1);
  Write("O N E L I N E R S");
  Rule(2);
  size_t first = entries.size() > kWallShown ? entries.size() - kWallShown : 0;
  uint8_t y = 3;
  for (size_t i = first; i < entries.size(); ++i, ++y) {
    const WallEntry& e = entries[i];
    DoorGotoXY(1, y);
    DoorTextColor(3);
    Write(Harmless(WallDate(e.date)));
    DoorGotoXY(kNameCol, y);
    DoorTextColor(10);
    Write(Harmless(e.name.substr(0, kNameWidth)));
    DoorGotoXY(kTextCol, y);
    // A line from another board of the league: its board first, the text after it.
    size_t room = kTextMax;
    if (!e.board.empty()) {
      const std::string board = Harmless(e.board).substr(0, 20) + ": ";
      DoorTextColor(11);
      Write(board);
      room -= board.size();
    }
    DoorTextColor(15);
    Write(Harmless(e.text.substr(0, room)));
  }
  if (entries.empty()) {
    DoorGotoXY(1, 3);
    DoorTextColor(7);
    Write(Texts().empty);
  }
  Rule(3 + kWallShown);
  DoorTextColor(7);
}

// After the editor gave ESC: when '[' or 'O' is right behind it, the ESC began a sequence of
// the caller's terminal (a key the editor does not know, or codes typed on purpose); it is
// read to its last byte and dropped. False for the ESC key itself.
bool DroppedSequence() {
  if (!DoorKeyPressed()) return false;
  uint8_t k = DoorReadKey();
  if (k == 'O') {
    DoorReadKey();
    return true;
  }
  if (k != '[') {
    UnreadKey(k);
    return false;
  }
  for (int n = 0; n < 32; ++n) {   // parameters and intermediates, then the final byte
    k = DoorReadKey();
    if (k >= 0x40 && k <= 0x7E) break;
  }
  return true;
}

// The caller's line: up to kTextMax plain characters; ESC or an empty line gives "".
std::string AskLine() {
  KeySet allowed = KeyRange(32, 126) | KeyRange(128, 255);
  const KeySet exits = Keys("\r\x1b");
  std::string text;
  const LineInputOptions settings = LineInputSettings();
  for (;;) {
    DoorGotoXY(kFieldCol, kFieldRow);
    DoorTextColor(15);
    DoorTextBackground(1);
    uint8_t code = DoorLineInput(text, uint8_t(kTextMax), allowed, exits, ' ');
    DoorTextBackground(0);
    // Going back into the field keeps what was typed.
    LineInputOptions keepTyped = settings;
    keepTyped.LineClearFirst = false;
    SetLineInputSettings(keepTyped);
    if (code == kEsc && DroppedSequence()) {
      Write("\x07");
      continue;
    }
    SetLineInputSettings(settings);
    if (code != kEnter) return "";
    return bixo::util::TrimRight(text);
  }
}

// The sysop's own screen before the wall, when there is one: the display file ONELINER in the
// variant that suits the caller, its colours and text codes as the sysop wrote them; then a key.
void ShowIntro() {
  DoorClrScr();
  if (bixo::door::texts::DoorShowFile(kIntroFile, "", true) == bixo::door::texts::kShowNoFile) return;
  DoorTextColor(7);
  WriteLn();
  Write(Texts().seeWall);
  DoorReadKey();
}

// Writes a line of text on row y in light grey, the rest of the row cleared.
void Say(uint8_t y, std::string_view text) {
  DoorGotoXY(1, y);
  DoorTextColor(7);
  Write(text);
  DoorClrEol();
}

}  // namespace

// The wall is its own marker: one beside the program keeps being used after an install.
std::string WallPath() { return DoorDataDir(kPackage, kWallFile) + kWallFile; }
std::string WallLockPath() { return DoorDataDir(kPackage, kWallFile) + kLockFile; }

// Lock, read the wall as it is now, add, replace it whole, let go. A line that is not saved
// is told to the caller and, with the file and the system's reason, to the sysop's log.
bool LeaveLine(const std::string& name, const std::string& text, std::string& message) {
  DoorFileLock lock;
  if (!DoorLockFile(WallLockPath(), lock)) {
    message = lock.busy ? Texts().busy : Texts().notWritten;
    bixo::door::session::LogFileProblem(lock.busy ? "Oneliners: the wall's lock " + WallLockPath() +
                                            " stayed taken; a line was not saved"
                                      : "Oneliners: cannot lock the wall with " + WallLockPath() +
                                            ": " +
                                            bixo::platform::FailureReason(WallLockPath(), lock.error) +
                                            "; a line was not saved");
    return false;
  }
  WallEntry e{bixo::door::core::DateString(), name, text};
  std::string file = WriteWall(AddEntry(LoadWall(), e));
  bool busy = false;
  bool saved = DoorReplaceFile(WallPath(), file, &busy);
  int err = errno;
  if (saved) WallLineLeft(e.date, e.name, e.text);  // to the league, still under the lock
  DoorUnlockFile(lock);
  if (!saved) {
    message = Texts().notWritten;
    bixo::door::session::LogFileProblem("Oneliners: cannot write the wall " + WallPath() + ": " +
                            (busy ? std::string("another program holds it")
                                  : bixo::platform::FailureReason(WallPath(), err)) +
                            "; a line was not saved");
  }
  return saved;
}

// The door from start to end; the library's exit handler hands the caller back.
void RunOneliners() {
  // A drop-file session logs beside the wall, in the directory the sysop made writable.
  bixo::door::core::SetDataDir(DoorDataDir(kPackage, kWallFile));
  bixo::door::session::DoorStart();
  SelectWallLanguage();
  StartWallLeague();
  ShowIntro();
  ShowWall(LoadWall());
  Say(kQuestionRow, Texts().question);
  uint8_t answer = DoorReadKeyFrom(Texts().answerKeys);
  std::string message;
  if (Texts().yesKeys.find(char(answer)) != std::string_view::npos) {
    Write(Texts().yes);
    std::string text = AskLine();
    if (!text.empty()) LeaveLine(bixo::door::core::ExitInfo().UserName(), text, message);
  }
  ShowWall(LoadWall());
  if (!message.empty()) Say(kQuestionRow - 1, message);
  Say(kQuestionRow, Texts().goodbye);
  DoorReadKey();
}

}  // namespace oneliners
