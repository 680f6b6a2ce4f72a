// The program's standard channels as door devices: std::cout writes through a 128-byte buffer
// whose overflow and flush are the output unit, std::cin reads lines typed through the merged
// key input (echoed through the output channel). The original stream buffers are kept so the
// exit handler can put them back.
#include <iostream>
#include <streambuf>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include "platform/module_state.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::console {

namespace {

// Standard output: every full buffer and every flush is one output unit.
class DoorOutBuf : public std::streambuf {
 public:
  DoorOutBuf() { setp(buf_, buf_ + kUnitSize); }

 protected:
  int_type overflow(int_type c) override {
    Transfer();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    Transfer();
    return 0;
  }

 private:
  // The pending bytes are copied out first: a write from inside the unit fills the buffer anew.
  void Transfer() {
    std::string unit(pbase(), size_t(pptr() - pbase()));
    setp(buf_, buf_ + kUnitSize);
    OutputUnit(unit);
  }
  char buf_[kUnitSize];
};

// Standard input: a line at a time, with a line end as C++ readers expect it.
class DoorInBuf : public std::streambuf {
 public:
  void Discard() {
    line_.clear();
    setg(nullptr, nullptr, nullptr);
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    line_ = ReadLn();
    line_ += '\n';
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string line_;
};

struct StreamsState {
  DoorOutBuf out;
  DoorInBuf in;
  std::streambuf* savedOut = nullptr;
  std::streambuf* savedIn = nullptr;
  std::ios_base::fmtflags savedFlags{};
};

// The one set of door stream buffers of the program. Never destroyed: a door that returns from
// main takes the buffers out in the exit handler, which runs from atexit after the statics
// made since start-up are gone.
StreamsState* const streams = new StreamsState;
// The buffers are the process's: InstallDoorOutput empties the input side for every session.
BIXO_PROCESS_STATE(streams);

StreamsState& Streams() { return *streams; }

}  // namespace

// Switches the standard channels over to the door devices (once).
void InstallDoorOutput() {
  if (output.installed) return;
  StreamsState& s = Streams();
  std::cout.flush();
  s.in.Discard();   // nothing typed in an earlier session is read
  s.savedOut = std::cout.rdbuf(&s.out);
  s.savedIn = std::cin.rdbuf(&s.in);
  s.savedFlags = std::cout.flags();
  std::cout.setf(std::ios::unitbuf);   // each << reaches the caller at once
  output.installed = true;
}

// Hands what std::cout still holds to the channel and puts the original channels back.
void RemoveDoorOutput() {
  if (!output.installed) return;
  StreamsState& s = Streams();
  // What std::cout still holds goes out, without a key poll: the door may be ending.
  output.closing = true;
  std::cout.flush();
  output.closing = false;
  std::cout.rdbuf(s.savedOut);
  std::cin.rdbuf(s.savedIn);
  std::cout.flags(s.savedFlags);
  std::cin.clear();
  std::cout.clear();
  output.installed = false;
}

// One line typed through the merged key input; backspace edits, CR ends it.
std::string ReadLn() {
  std::string line;
  for (;;) {
    uint8_t k = DoorReadKey();
    if (k == 0) {
      DoorReadKey();
    } else if (k == 8) {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (k == 13) {
      WriteLn();
      break;
    } else if (k >= 32 && line.size() < kInputLineMax) {
      Write(k == '`' ? std::string_view("``") : std::string_view(reinterpret_cast<char*>(&k), 1));
      line.push_back(char(k));
    }
  }
  DoorKeyPressed();
  return line;
}

}  // namespace bixo::door::console
