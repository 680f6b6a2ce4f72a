#pragma once
// A started door for console tests: a fresh library, the chosen caller's graphics, no status
// line (25 usable rows), the channel installed, and every character the line is asked to send
// captured through the link's send hook.
#include <gtest/gtest.h>

#include <string>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/console/terminal_stages.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/link/fossil.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/visible.h"

namespace consoletest {

enum class Caller { Plain, Ansi, Avatar };

// The caller's kind as a word, for test names.
inline const char* CallerName(Caller c) {
  return c == Caller::Ansi ? "Ansi" : c == Caller::Avatar ? "Avatar" : "Plain";
}

inline std::string& Sent() {
  static std::string s;
  return s;
}
inline void CaptureChar(uint8_t c) { Sent().push_back(char(c)); }

// The door as DoorStart leaves it, for a local session whose line output is captured.
inline void StartDoor(Caller caller) {
  testenv::StartCapturedDoor(caller == Caller::Ansi, caller == Caller::Avatar, CaptureChar);
  Sent().clear();
}

inline void StopDoor() {
  testenv::StopCapturedDoor();
}

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { StopDoor(); }
};

using testenv::Visible;  // bytes as a readable string for failure messages

// One row of the local screen (1-based), trailing blanks kept.
inline std::string LocalRow(int row) {
  std::string s;
  for (int c = 0; c < bixo::platform::kScreenCols; ++c) s.push_back(char(bixo::platform::CellAt(c, row - 1).ch));
  return s;
}

}  // namespace consoletest
