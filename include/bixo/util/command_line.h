#pragma once
// The usual command line of this tree's programs: --help and --version print to standard
// output and end the program with 0; an option the program does not know is refused with one
// line of usage and exit code 2. Everything else is the program's own to read. A door answers
// --help and --version only and refuses nothing.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <string>
#include <string_view>
#include <vector>

namespace bixo::util {

struct ProgramText {
  std::string_view name;   // the program's name, "raptoets"
  std::string_view usage;  // the usage line without "usage: ", "raptoets [DROPFILE | DIRECTORY]"
  std::string_view help;   // what --help prints after the usage line
  std::string_view version;  // BIXO_VERSION for this tree's programs (<bixo/version.h>)
};

struct CommandLineAnswer {
  bool done = false;  // the program ends here, with code
  int code = 0;
  std::string out;    // for standard output
  std::string err;    // for standard error
};

// Answers --help, --version and unknown options (any argument before "--" that starts with
// "-" and is not "-" alone); done stays false when the arguments are the program's.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const ProgramText& p);
// A door's command line: --help or --version as the only argument is answered; nothing is
// refused, since the door line of a BBS may pass what the door does not know (its log names
// what it did not use).
CommandLineAnswer AnswerDoorCommandLine(const std::vector<std::string>& args, const ProgramText& p);
// The --help text: the usage line, then the help.
CommandLineAnswer HelpAnswer(const ProgramText& p);
// The --version text: "NAME VERSION".
CommandLineAnswer VersionAnswer(const ProgramText& p);
// "NAME: why" and the usage line, exit code 2.
CommandLineAnswer UsageError(const ProgramText& p, std::string_view why);

}  // namespace bixo::util
