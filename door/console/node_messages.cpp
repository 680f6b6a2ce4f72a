// Messages that other lines of the BBS leave for this node in NODE<n>.RA (in the semaphore
// directory, or the RemoteAccess system directory). Each is shown at a screen clear, then
// deleted. Another caller wrote the text, so it is shown as foreign text: its colours and
// fields work, but nothing in it can make this node wait, run a command, open a file or hang up.
#include <string>
#include <vector>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace door::console {

namespace {

constexpr size_t kMaxLine = 255;
constexpr long kMaxFile = 1 << 20;   // a message file is a few lines; more is not read

// NODE<n>.RA in the semaphore directory, or in the system directory when none is set.
std::string NodeMessagePath() {
  std::string dir = util::Trim(core::RaConfig().SemaphoreDir());
  dir = dir.empty() ? core::Lib.RaSystemDir : util::AddBackslash(dir);
  return dir + "NODE" + std::to_string(core::Lib.NodeNumber) + ".RA";
}

// The text lines of the file as a text reader sees them: CR LF, CR or LF ends a line, ^Z the
// text; a line keeps its first 255 characters.
std::vector<std::string> TextLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

// Shows this node's waiting message file, deletes it and clears the screen again.
void ShowNodeMessages() {
  if (!core::RaConfig().MultiLine()) return;
  std::string path = platform::MapPath(NodeMessagePath());
  int fd = platform::OpenFile(path, platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return;
  std::string data;
  char buf[4096];
  long n;
  while (long(data.size()) < kMaxFile && (n = platform::ReadBytes(fd, buf, sizeof buf)) > 0)
    data.append(buf, size_t(n));

  platform::CloseFile(fd);
  const bool wasForeign = output.ForeignText;
  output.ForeignText = true;
  for (const std::string& line : TextLines(data)) {
    Write(line);
    WriteLn();
  }
  output.ForeignText = wasForeign;
  // Only a message that is gone may lead to the next clear; one that cannot be deleted would
  // be shown again and again.
  if (platform::DeleteFile(path)) DoorClrScr();
}

}  // namespace door::console
