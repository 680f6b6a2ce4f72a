// Why a line would not open, as the driver's failure message names it: the COM port, the
// setting and the system's reason for each way a setting can fail, and nothing once one opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include "door/link/line_failure.h"
#include "tests/door/link/line_fixture.h"
#include "tests/support/loopback.h"

namespace bixo::door::link {
namespace {

using namespace linktest;

class LineFailureTest : public LinkTest {};

TEST_F(LineFailureTest, EachFailureNamesTheLineAndTheReason) {
  // A port nobody listens on: taken, then let go.
  int port = 0;
  int listener = testenv::ListenLoopback(&port);
  ASSERT_GE(listener, 0);
  close(listener);
  const std::string refused = "connect:127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string setting;
    std::string reason;  // after "COM2 SETTING: "
  };
  const Case cases[] = {
      {"telnet:abc", "not a line setting"},
      {"fd:987", "descriptor 987 is not open"},
      {"/dev/raptoets-no-such-line", "No such file or directory"},
      {"/dev/null", "not a terminal"},
      {refused, "Connection refused"},
  };
  SetComPort(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_FALSE(OpenLine(c.setting));
    EXPECT_EQ(LineOpenFailure(), "COM2 " + c.setting + ": " + c.reason);
  }
  Line& ok = Keep(SocketPairLine());
  ASSERT_TRUE(OpenLine(ok.setting));
  EXPECT_EQ(LineOpenFailure(), "") << "an open that worked leaves no reason";
  CloseLine();
}

}  // namespace
}  // namespace bixo::door::link
