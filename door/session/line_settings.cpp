// Checking the line's settings against the words that door/link/line_open.cpp understands
// (compared there in lower case, blanks included): no state.
#include "door/session/line_settings.h"

#include <cctype>

#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>

namespace bixo::door::session {

namespace {

// The value in lower case, as the line compares it.
std::string Lower(std::string_view value) {
  std::string s(value);
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

// A value as the log may show it: short, control characters as '?'.
std::string Shown(std::string_view value) {
  std::string s(value.substr(0, 20));
  for (char& c : s)
    if (uint8_t(c) < 32 || c == 127) c = '?';
  return s;
}

}  // namespace

// utf8, utf-8 and cp437 are known, and no value at all.
std::string CharsetProblem(std::string_view value) {
  const std::string v = Lower(value);
  if (v.empty() || v == "utf8" || v == "utf-8" || v == "cp437") return "";
  return "BIXO_CHARSET=" + Shown(value) + " is not utf8 or cp437: the door sends code page 437";
}

// no, off, 0, yes, on and 1 are known, and no value at all.
std::string TelnetOfferProblem(std::string_view value) {
  const std::string v = Lower(value);
  for (const char* known : {"", "no", "off", "0", "yes", "on", "1"})
    if (v == known) return "";
  return "BIXO_TELNET_OFFER=" + Shown(value) +
         " is not no or yes: the door makes its telnet offer";
}

// One line for each setting with an unknown value.
void LogUnknownLineSettings() {
  for (const std::string& problem : {CharsetProblem(platform::GetEnv("BIXO_CHARSET")),
                                     TelnetOfferProblem(platform::GetEnv("BIXO_TELNET_OFFER"))})
    if (!problem.empty()) WriteLog(problem);
}

}  // namespace bixo::door::session
