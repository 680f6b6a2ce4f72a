// The clock as text: platform::Now() through the formatters of util.
#include <bixo/door/core/clock_text.h>

#include <bixo/platform/clock.h>

namespace bixo::door::core {

// Today's date from the clock.
util::LenString DateString() {
  platform::DateTime t = platform::Now();
  return util::FormatDate(t.year, t.month, t.day);
}

// The time of day from the clock.
util::LenString TimeString(bool seconds, bool hundredths) {
  platform::DateTime t = platform::Now();
  return util::FormatTime(t.hour, t.minute, t.second, t.hundredths, seconds, hundredths);
}

}  // namespace bixo::door::core
