// The standard options of a tool and of a door, as the arguments reach them: what ends the
// program with which text and code, and what is left to the program to read ("--" ends the
// options, so an operand that looks like one is the program's).
#include <bixo/util/command_line.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bixo::util::AnswerCommandLine;
using bixo::util::AnswerDoorCommandLine;
using bixo::util::CommandLineAnswer;
using bixo::util::ProgramText;

constexpr ProgramText kTool{"tool", "tool [--x] FILE", "  --x  an option\n", "1.0"};

enum class Seen { Nothing, Help, Version, Refused };

Seen What(const CommandLineAnswer& a) {
  if (!a.done) return Seen::Nothing;
  if (a.code == 2) return Seen::Refused;
  return a.out.rfind("usage: ", 0) == 0 ? Seen::Help : Seen::Version;
}

TEST(CommandLine, ToolAndDoorAnswerOnlyWhatStandsBeforeTheEndOfOptions) {
  struct Case {
    std::vector<std::string> args;
    Seen tool, door;
  } cases[] = {
      {{}, Seen::Nothing, Seen::Nothing},
      {{"--help"}, Seen::Help, Seen::Help},
      {{"--version"}, Seen::Version, Seen::Version},
      {{"FILE", "--help"}, Seen::Help, Seen::Nothing},
      {{"--colour", "--help"}, Seen::Help, Seen::Nothing},
      {{"--colour"}, Seen::Refused, Seen::Nothing},
      {{"-"}, Seen::Nothing, Seen::Nothing},
      {{"--", "--help"}, Seen::Nothing, Seen::Nothing},
      {{"--", "--version"}, Seen::Nothing, Seen::Nothing},
      {{"--", "-bbs"}, Seen::Nothing, Seen::Nothing},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(What(AnswerCommandLine(c.args, kTool)), c.tool);
    EXPECT_EQ(What(AnswerDoorCommandLine(c.args, kTool)), c.door);
  }
}

TEST(CommandLine, TheTextsAndCodes) {
  CommandLineAnswer help = AnswerCommandLine({"--help"}, kTool);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, "usage: tool [--x] FILE\n  --x  an option\n");
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(AnswerCommandLine({"--version"}, kTool).out, "tool 1.0\n");
  CommandLineAnswer bad = AnswerCommandLine({"--colour"}, kTool);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("tool: unknown option --colour\nusage: tool [--x] FILE", 0), 0u)
      << bad.err;
}

}  // namespace
