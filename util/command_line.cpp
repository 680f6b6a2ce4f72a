// The standard options of every program in the tree.
#include <bixo/util/command_line.h>

namespace bixo::util {

// --help and --version win wherever they stand before "--"; the first unknown option refuses.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const ProgramText& p) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help") return HelpAnswer(p);
    if (a == "--version") return VersionAnswer(p);
  }
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a.size() > 1 && a[0] == '-') return UsageError(p, "unknown option " + a);
  }
  return {};
}

// Only an argument on its own: the rest of a door's command line is the door's to read.
CommandLineAnswer AnswerDoorCommandLine(const std::vector<std::string>& args, const ProgramText& p) {
  if (args.size() == 1 && args[0] == "--help") return HelpAnswer(p);
  if (args.size() == 1 && args[0] == "--version") return VersionAnswer(p);
  return {};
}

// The usage line and the help, on standard output.
CommandLineAnswer HelpAnswer(const ProgramText& p) {
  CommandLineAnswer a{true, 0, "usage: " + std::string(p.usage) + "\n", ""};
  a.out += p.help;
  return a;
}

// The program's name and version, on standard output.
CommandLineAnswer VersionAnswer(const ProgramText& p) {
  return {true, 0, std::string(p.name) + " " + std::string(p.version) + "\n", ""};
}

// The reason and one line of usage, on standard error.
CommandLineAnswer UsageError(const ProgramText& p, std::string_view why) {
  return {true, 2, "",
          std::string(p.name) + ": " + std::string(why) + "\nusage: " + std::string(p.usage) +
              "\n"};
}

}  // namespace bixo::util
