// The InterBBS setting's reader: each key in its form, the single keys once, the addresses
// distinct, and everything the exchange needs present.
#include <bixo/door/interbbs/setting.h>


#include <algorithm>

#include <bixo/platform/files.h>
#include "platform/mail_files.h"

namespace bixo::door::interbbs {

namespace {

// A name shown on other boards: 1 to 40 printable characters (no control code, no backtick).
bool GoodName(std::string_view s) {
  if (s.empty() || s.size() > 40) return false;
  for (char c : s)
    if (uint8_t(c) < 32 || uint8_t(c) == 127 || c == '`') return false;
  return true;
}

// A shared key: printable ASCII without blanks, long enough to be worth guessing at.
bool GoodKey(std::string_view s) {
  if (s.size() < kKeyMin || s.size() > kKeyMax) return false;
  for (char c : s)
    if (uint8_t(c) <= 32 || uint8_t(c) >= 127) return false;
  return true;
}

// s without blanks, tabs and CR at either end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A full path with no control codes; the trailing slashes dropped.
bool GoodDir(std::string_view s, std::string& out) {
  if (s.empty() || s[0] != '/') return false;
  for (char c : s)
    if (uint8_t(c) < 32) return false;
  while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
  out = s;
  return true;
}

}  // namespace

// Line by line, the first fault ends it.
bool ParseSetting(std::string_view text, Setting& out, std::string& why) {
  Setting s;
  bool haveLeague = false, haveAddress = false, haveBoard = false;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    why = lineNo ? "line " + std::to_string(lineNo) + ": " + what : what;
    return false;
  };
  std::vector<FtnAddress> seen;
  while (!text.empty()) {
    ++lineNo;
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t blank = line.find_first_of(" \t");
    std::string_view key = line.substr(0, blank);
    std::string_view value = blank == std::string_view::npos ? "" : Trim(line.substr(blank));
    if (key == "league" || key == "board") {
      bool& have = key == "league" ? haveLeague : haveBoard;
      if (have) return fail(std::string(key) + " given twice");
      if (!GoodName(value))
        return fail(std::string(key) + " needs a name of 1 to 40 printable characters");
      (key == "league" ? s.league : s.board) = value;
      have = true;
    } else if (key == "address" || key == "member" || key == "hub") {
      // The address, then (not for the board's own) a key; only the address is ever shown.
      std::string_view word = value, secret;
      size_t gap = value.find_first_of(" \t");
      if (gap != std::string_view::npos) {
        word = value.substr(0, gap);
        secret = Trim(value.substr(gap));
        if (key == "address") return fail("address takes no key");
      }
      auto a = ParseFtnAddress(word);
      if (!a) return fail(std::string(key) + " needs an address zone:net/node, not \"" +
                          std::string(word) + "\"");
      if (!secret.empty()) {
        if (!GoodKey(secret))
          return fail(std::string(key) + " " + FormatFtnAddress(*a) + " needs a key of " +
                      std::to_string(kKeyMin) + " to " + std::to_string(kKeyMax) +
                      " printable characters without blanks");
        s.keys.push_back({*a, std::string(secret)});
      }
      if (key == "address") {
        if (haveAddress) return fail("address given twice");
        s.address = *a;
        haveAddress = true;
        continue;
      }
      if (key == "hub" && s.hub) return fail("hub given twice");
      if (std::find(seen.begin(), seen.end(), *a) != seen.end())
        return fail(FormatFtnAddress(*a) + " given twice");
      seen.push_back(*a);
      if (key == "hub") s.hub = *a;
      else s.members.push_back(*a);
    } else if (key == "outbound" || key == "inbound") {
      std::string& dir = key == "outbound" ? s.outbound : s.inbound;
      if (!dir.empty()) return fail(std::string(key) + " given twice");
      if (!GoodDir(value, dir)) return fail(std::string(key) + " needs a full path");
    } else {
      return fail("unknown key \"" + std::string(key) + "\"");
    }
  }
  lineNo = 0;
  if (!haveLeague) return fail("no league");
  if (!haveAddress) return fail("no address");
  if (!haveBoard) return fail("no board");
  if (s.outbound.empty()) return fail("no outbound");
  if (s.inbound.empty()) return fail("no inbound");
  if (s.members.empty() && !s.hub) return fail("no member and no hub");
  // A hub line with the board's own address makes it the hub; any other use of it is a fault.
  if (IsHub(s)) seen.erase(std::find(seen.begin(), seen.end(), s.address));
  if (std::find(seen.begin(), seen.end(), s.address) != seen.end())
    return fail("this board's own address is named as another board");
  if (IsHub(s) && s.members.empty()) return fail("the hub has no member");
  if (s.inbound == s.outbound) return fail("the inbound is the outbound");
  if (!s.keys.empty()) {
    // Every board a file comes from straight has its key; no other line has one.
    const bool viaHub = s.hub && !IsHub(s);
    auto keyed = [&](const FtnAddress& a) { return KeyOf(s, a) != nullptr; };
    if (viaHub && !keyed(*s.hub))
      return fail("hub " + FormatFtnAddress(*s.hub) +
                  " has no key; with keys, every board that files come from needs one");
    if (IsHub(s) && keyed(s.address))
      return fail("the hub's own line takes no key; each member's line has the key it shares");
    for (const FtnAddress& m : s.members) {
      if (viaHub && keyed(m))
        return fail("member " + FormatFtnAddress(m) +
                    " has a key, but behind a hub only the hub's key is used");
      if (!viaHub && !keyed(m))
        return fail("member " + FormatFtnAddress(m) +
                    " has no key; with keys, every board that files come from needs one");
    }
  }
  why.clear();
  out = std::move(s);
  return true;
}

// The hub when there is one, unless it is this board.
std::vector<FtnAddress> Destinations(const Setting& s) {
  if (s.hub && !IsHub(s)) return {*s.hub};
  return s.members;
}

// A hub line with this board's own address.
bool IsHub(const Setting& s) { return s.hub && *s.hub == s.address; }

// A member or the hub.
bool KnownSender(const Setting& s, const FtnAddress& from) {
  return (s.hub && !IsHub(s) && *s.hub == from) ||
         std::find(s.members.begin(), s.members.end(), from) != s.members.end();
}


// The file read whole, then its form, then the directories it names.
bool LoadSetting(std::string_view file, Setting& out, std::string& why) {
  auto bytes = platform::ReadFileBytes(file, kSettingMax + 1);
  Setting s;
  if (!bytes) {
    why = "cannot be read";
  } else if (bytes->size() > kSettingMax) {
    why = "too large";
  } else if (!ParseSetting({reinterpret_cast<const char*>(bytes->data()), bytes->size()}, s, why)) {
  } else if (!platform::DirectoryExists(s.outbound)) {
    why = "the outbound " + s.outbound + " is not a directory";
  } else if (!platform::DirectoryExists(s.inbound)) {
    why = "the inbound " + s.inbound + " is not a directory";
  } else {
    why.clear();
    out = std::move(s);
    return true;
  }
  return false;
}

// Looked up by address.
const std::string* KeyOf(const Setting& s, const FtnAddress& board) {
  for (const BoardKey& k : s.keys)
    if (k.board == board) return &k.key;
  return nullptr;
}

// Behind a hub everything comes through it.
FtnAddress Carrier(const Setting& s, const FtnAddress& from) {
  return s.hub && !IsHub(s) ? *s.hub : from;
}

}  // namespace bixo::door::interbbs
