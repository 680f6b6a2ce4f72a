// The door's view of the other lines: USERON.BBS read whole into its 214-byte records (never
// written here: the session's own record is node_files' concern), and node messages appended to
// the receiving line's NODEn.RA. Both files sit where the session's own readers look for them.
#include <bixo/door/session/bbs_nodes.h>

#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/door/core/ra_records.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace bixo::door::session {

namespace {

constexpr size_t kMaxLine = 255;
// A USERON.BBS of more lines than any system has is not read further.
constexpr size_t kMaxUserOnBytes = 1024 * core::UserOnRecordType::kSize;

// NODE<n>.RA as the receiving line's reader finds it: the semaphore directory, else the
// system directory (or the start directory when CONFIG.RA names none).
std::string NodeMessagePath(uint8_t node) {
  std::string dir = util::Trim(core::RaConfig().SemaphoreDir());
  dir = dir.empty() ? core::SystemDirOrStart() : core::LinuxDir(dir);
  return platform::MapPath(dir + "NODE" + std::to_string(node) + ".RA");
}

}  // namespace

// Every named record of USERON.BBS, in order.
std::vector<LineUser> WhoIsOn() {
  std::vector<LineUser> out;
  if (core::Lib.BbsKind != core::BbsKindType::RemoteAccess) return out;
  const auto bytes = platform::ReadFileBytes(
      platform::MapPath(core::SystemDirOrStart() + "UserOn.BBS"), kMaxUserOnBytes,
      platform::Share::DenyNone);
  if (!bytes) return out;
  constexpr size_t kSize = core::UserOnRecordType::kSize;
  for (size_t at = 0; at + kSize <= bytes->size(); at += kSize) {
    core::UserOnRecordType record;
    std::copy(bytes->begin() + long(at), bytes->begin() + long(at + kSize), record.bytes.begin());
    if (record.Name().empty()) continue;
    out.push_back({record.Line(), record.Name(), record.Alias(), record.City()});
  }
  return out;
}

// The text's lines, each ended by CR LF, appended in one write.
bool SendNodeMessage(uint8_t node, std::string_view text) {
  if (core::Lib.BbsKind != core::BbsKindType::RemoteAccess || !core::RaConfig().MultiLine() ||
      node == 0 || text.empty())
    return false;
  std::string lines;
  std::string line;
  bool open = false;  // a line has begun that no line end has closed yet
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += line + "\r\n";
      line.clear();
      open = false;
    } else {
      open = true;
      if (c != '\x1a' && line.size() < kMaxLine) line += c;  // ^Z would end the reader's text
    }
  }
  if (open) lines += line + "\r\n";
  return platform::AppendToFile(NodeMessagePath(node), lines);
}

}  // namespace bixo::door::session
