#pragma once
// The words that the line's settings take: BIXO_CHARSET (utf8 or utf-8; cp437 or unset, the
// default) and BIXO_TELNET_OFFER (no, off or 0; yes, on, 1 or unset, the default), in any case.
// The line reads them itself and takes any other value as the default; such a value is named
// in one log line, as the game names an unknown RAPTOETS_LANG, so that a sysop's typo does not
// pass unseen.
#include <string>
#include <string_view>

namespace bixo::door::session {

// The log line for a BIXO_CHARSET value the line does not know; "" for a known one.
std::string CharsetProblem(std::string_view value);
// The log line for a BIXO_TELNET_OFFER value the line does not know; "" for a known one.
std::string TelnetOfferProblem(std::string_view value);
// Logs the line of each setting whose value is not known; DoorStart calls it once the log is.
void LogUnknownLineSettings();

}  // namespace bixo::door::session
