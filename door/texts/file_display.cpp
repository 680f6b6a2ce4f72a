// Text file display: finding the variant of a file, the display loop with its page counting,
// the more prompt and the ending with the stop keys.
#include <bixo/door/texts/file_display.h>

#include <string>
#include <vector>

#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include "door/link/fossil.h"
#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/door/core/ra_records.h>
#include "door/texts/prompts.h"
#include "door/texts/shown_text.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "platform/screen.h"
#include <bixo/door/console/door_delay.h>
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"
#include "door/texts/file_display_internal.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::texts {

FileDisplayState fileDisplay;
BIXO_STATE(fileDisplay);

// No display running.
void ResetFileDisplay() { fileDisplay = FileDisplayState{}; }

namespace {

constexpr char kDefaultAnswers[] = "YN=";
constexpr int kMoreTextStart = 4;             // the text shown starts at the prompt's fifth character
constexpr uint64_t kTransmitWaitMs = 30000;
constexpr uint16_t kTransmitPollMs = 55;      // one tick

// Opens a display file: read-only, other writers kept out, and only a plain file, so that a
// directory, a FIFO or a device can never hold the display up.
int OpenDisplayFile(const std::string& path) {
  int fd = platform::OpenFile(path, platform::Access::Read, platform::Share::DenyWrite);
  if (fd >= 0 && !platform::IsRegularFile(fd)) {
    platform::CloseFile(fd);
    return -1;
  }
  return fd;
}

// A directory from a BBS record as a prefix for file names; empty stays empty (the current
// directory).
std::string DirPrefix(std::string_view dir) { return util::AddBackslash(dir); }

// The file for name: exactly that name when its last part has an extension; otherwise the
// first variant that opens (beside it when it names a directory, else directory by directory),
// and then the name as given.
int OpenVariant(std::string_view name) {
  const std::string n(name);
  const size_t cut = n.find_last_of("\\/");
  const std::string dir = cut == std::string::npos ? std::string() : n.substr(0, cut + 1);
  const std::string base = n.substr(dir.size());
  if (base.empty() || base.find('.') != std::string::npos) return OpenDisplayFile(n);
  std::vector<std::string> extensions;
  if (core::ExitInfo().RipMode()) extensions.push_back(".RIP");
  if (core::Lib.AvatarMode) extensions.push_back(".AVT");
  if (core::Lib.AnsiMode) extensions.push_back(".ANS");
  extensions.push_back(".ASC");
  std::vector<std::string> dirs = {dir};
  if (dir.empty())
    dirs = {DirPrefix(core::LanguageRecord().TextFileDir()), core::Lib.ProgramDir, "",
            DirPrefix(core::RaConfig().TextFileDir())};
  for (const std::string& d : dirs)
    for (const std::string& ext : extensions)
      if (int fd = OpenDisplayFile(d + base + ext); fd >= 0) return fd;
  return OpenDisplayFile(n);
}

// The three answer keys of the more prompt, upper case.
std::string AnswerKeys(const std::string& prompt) {
  std::string keys = prompt.substr(0, 3);
  if (keys.size() < 3) keys += std::string(kDefaultAnswers).substr(keys.size());
  return util::UpperCase(keys);
}

// The more prompt split for use: the answer keys are its first three shown characters (a colour
// code in front of them is skipped), the text written is the rest from the fifth of them on with
// that colour code kept in front, and erase counts the characters that text shows.
struct MoreText {
  std::string keys, text;
  size_t erase = 0;
};
MoreText SplitMorePrompt(const std::string& prompt) {
  const size_t lead = LeadingCodesEnd(prompt);
  const std::string body = prompt.substr(lead);
  MoreText m;
  m.keys = AnswerKeys(ShownText(body));
  m.text = prompt.substr(0, lead) + (body.size() > kMoreTextStart ? body.substr(kMoreTextStart) : "");
  m.erase = ShownText(m.text).size();
  return m;
}

enum class MoreAnswer { Continue, Stop, NonStop };

// Shows the more prompt in cyan (or its own colour), waits for an answer key (Enter is the
// first) and erases it.
MoreAnswer AskMore() {
  const MoreText more = SplitMorePrompt(MorePrompt());
  const std::string& keys = more.keys;
  const uint8_t attr = platform::screen.TextAttr;
  const bool backticks = console::output.BacktickCodes;
  console::output.BacktickCodes = true;
  console::Write("`A3:" + more.text);
  char key = 0;
  for (;;) {
    uint8_t k = console::DoorReadKey();
    if (k == 0) {
      console::DoorReadKey();
      continue;
    }
    key = k == '\r' ? keys[0] : util::UpCaseChar(char(k));
    if (keys.find(key) != std::string::npos) break;
  }
  console::Write("`A" + util::NumStr(attr) + ":");
  console::output.BacktickCodes = backticks;
  std::string erase;
  for (size_t i = 0; i < more.erase; ++i) erase += "\b \b";
  console::Write(erase);
  if (key == keys[0]) return MoreAnswer::Continue;
  if (key == keys[1]) return MoreAnswer::Stop;
  return MoreAnswer::NonStop;
}

// Whether the channel has been stopped by a stop key (what is still written is skipped).
bool OutputStopped() {
  return !console::output.StopKeys.empty() && console::output.StopKeys[0] == '\0';
}

// Rows and columns of the page so far.
struct PageCount {
  int rows = 1;
  int columns = 1;
};

// How much of chunk goes out before the page is full, counting rows and columns as a terminal
// of 80 columns would.
size_t WalkPage(const std::string& chunk, PageCount& page, int pageLength) {
  size_t i = 0;
  while (i < chunk.size() && page.rows < pageLength) {
    const uint8_t c = uint8_t(chunk[i++]);
    if (page.columns == 80) {
      ++page.rows;
      page.columns = 0;
      continue;
    }
    switch (c) {
      case 7: break;
      case 8: if (page.columns > 1) --page.columns; break;
      case 10: ++page.rows; break;
      case 12: page.rows = page.columns = 0; break;
      case 13: page.columns = 1; break;
      default: ++page.columns; break;
    }
  }
  return i;
}

// Ends a display: stop keys disarmed, waiting keys dropped, no display running any more.
void EndOuterDisplay() {
  console::SetStopKeys("");
  console::FlushKeys();
  fileDisplay.FileDisplayActive = false;
}

// The display loop of an open file; the result code.
uint8_t ShowOpenFile(int fd, std::string_view stopKeys, bool paging, bool nested) {
  const bool stoppable = !stopKeys.empty();
  if (!nested) console::SetStopKeys(stopKeys);
  const int pageLength = core::ExitInfo().ScreenLength();
  // A page of one row or none would let no text through: such a length means no paging.
  if (pageLength <= 1) paging = false;
  PageCount page;
  std::string chunk;
  bool atEnd = false;
  for (;;) {
    if (atEnd && chunk.empty()) break;
    if (stoppable && console::StopKeyHit()) break;
    // Stopped output skips every byte: reading further would only keep the door busy.
    if (OutputStopped()) break;
    if (chunk.empty()) {
      char buf[kDisplayChunk];
      long got = platform::ReadBytes(fd, buf, sizeof buf);
      if (got <= 0) {
        atEnd = true;
        continue;
      }
      chunk.assign(buf, size_t(got));
    }
    if (!paging) {
      console::Write(chunk);
      chunk.clear();
      continue;
    }
    const size_t n = WalkPage(chunk, page, pageLength);
    console::Write(std::string_view(chunk).substr(0, n));
    chunk.erase(0, n);
    if (page.rows < pageLength) continue;
    switch (AskMore()) {
      case MoreAnswer::Continue: page.rows = 1; break;
      case MoreAnswer::NonStop: paging = false; break;
      case MoreAnswer::Stop:
        platform::CloseFile(fd);
        if (!nested) {
          console::SetStopKeys("");
          fileDisplay.FileDisplayActive = false;
        }
        return kShowStopped;
    }
  }
  platform::CloseFile(fd);
  if (nested) return kShowDone;
  uint8_t result = kShowDone;
  if (stoppable && console::StopKeyHit()) result = console::WaitStopKey();
  // The caller sees the end before the display returns, unless a stop key ends the wait; a
  // caller who reads nothing does not keep the door here longer than the line's drain would.
  const uint64_t start = platform::MonotonicMs();
  while (link::CarrierPresent() && !(link::FossilStatus() & link::kStatusTxEmpty) &&
         platform::MonotonicMs() - start < kTransmitWaitMs) {
    if (stoppable && console::StopKeyHit()) break;
    console::DoorDelay(kTransmitPollMs);
  }
  // Only the display's own stop keys end it with a key; without them a typed key is no answer.
  if (stoppable && console::StopKeyHit()) result = console::WaitStopKey();
  EndOuterDisplay();
  return result;
}

}  // namespace

// Prompt 68, cut to 80 characters.
std::string MorePrompt() { return util::Cap(GetPrompt(68), 80); }

// Shows a text file; the result code.
uint8_t DoorShowFile(std::string_view name, std::string_view stopKeys, bool paging) {
  const bool nested = fileDisplay.FileDisplayActive;
  if (fileDisplay.depth >= kMaxDisplayDepth) return kShowNoFile;
  if (!nested) fileDisplay.nestedShown = 0;
  if (nested && fileDisplay.nestedShown >= kMaxNestedDisplays) return kShowNoFile;
  fileDisplay.FileDisplayActive = true;
  const bool outerPaging = fileDisplay.FileDisplayPaging;
  fileDisplay.FileDisplayPaging = paging;
  const int fd = OpenVariant(name);
  if (fd < 0) {
    fileDisplay.FileDisplayActive = nested;
    fileDisplay.FileDisplayPaging = outerPaging;
    return kShowNoFile;
  }
  if (nested) ++fileDisplay.nestedShown;
  ++fileDisplay.depth;
  const uint8_t result = ShowOpenFile(fd, stopKeys, paging, nested);
  --fileDisplay.depth;
  fileDisplay.FileDisplayPaging = outerPaging;
  return result;
}

}  // namespace bixo::door::texts
