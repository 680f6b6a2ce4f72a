// who-door: a utility door. It shows the sysop's display file WHO (WHO.ANS, .AVT or .ASC beside
// the program) if there is one, lists who is on which line, and leaves a message for the
// caller on another line.
#include <bixo/bixo.h>

#include <string>

using namespace bixo::door;

int main() {
  session::InitDoorProgram();
  session::DoorStart();
  console::FlushKeys();

  console::DoorClrScr();
  texts::DoorShowFile(core::ProgramDir() + "WHO", "", false);
  console::DoorTextColor(11);
  console::WriteLn("Who is on");
  console::DoorTextColor(7);
  for (const session::LineUser& user : session::WhoIsOn()) {
    console::Write("  line " + std::to_string(user.line) + ": ");
    console::WriteStoredText(user.name + " (" + user.city + ")");
    console::WriteLn();
  }

  console::Write("\r\nMessage for line (1-9, Enter: none): ");
  const uint8_t key = console::DoorReadKeyFrom("123456789\r");
  if (key == '\r') return 0;
  console::WriteLn(std::string(1, char(key)));
  console::Write("Text: ");
  std::string text;
  console::DoorLineInput(text, 60, console::KeyRange(32, 126), console::Keys("\r"), ' ');
  const bool sent = session::SendNodeMessage(uint8_t(key - '0'),
                                             "Message from " + core::ExitInfo().UserName() +
                                                 ": " + text);
  console::WriteLn(sent ? "\r\nSent." : "\r\nNo message can go there.");
  console::DoorDelay(500);
}
