// hello-door: the smallest door. It greets the caller by name, reads one line and says it back.
#include <bixo/bixo.h>

#include <string>

using namespace bixo::door;

int main() {
  session::InitDoorProgram();  // first: from here on every end of the program is the library's
  session::DoorStart();        // the BBS's files read, the caller's line open
  console::FlushKeys();        // keys typed before the door started are not meant for it

  console::DoorClrScr();
  console::DoorTextColor(14);  // yellow
  console::Write("Hello, " + core::ExitInfo().UserName() + "!\r\n\r\n");
  console::DoorTextColor(7);   // light grey
  console::Write("Say something: ");

  std::string line;            // printable ASCII; Enter ends the line
  console::DoorLineInput(line, 60, console::KeyRange(32, 126), console::Keys("\r"), ' ');

  console::Write("\r\nYou said: " + line + "\r\n");
  console::DoorDelay(1000);    // a second to read it, the session guard still running
}                              // returning from main hands the caller back to the BBS
