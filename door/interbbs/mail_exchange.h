#pragma once
// A door's packets through the board's FTN mailer: written into its binkley-style outbound and
// announced in a flow file, taken from its secure inbound. The door opens no connection.
//
// Sending, per destination: the packet is written whole as a new file in the destination's
// outbound directory, then "^PATH" (sent, then deleted by the mailer) is appended whole to its
// flow file NNNNnnnn.flo while its busy flag NNNNnnnn.bsy is held (made with exclusive create,
// holding this process's number). A flag whose process is gone from this host, or without a
// number and older than kStaleBusySeconds, is taken over at once; only the flag this process
// made is removed; neither the flag nor the flow file is followed through a link. A packet
// whose flow line could not be appended whole is removed again: it is announced whole or not
// at all.
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/ftn_address.h>

namespace bixo::door::interbbs {

// A busy flag older than this is left over from a mailer that died: seconds.
constexpr long long kStaleBusySeconds = 6 * 3600;

enum class SendResult {
  Sent,           // written and announced
  NoDirectory,    // the destination's outbound directory could not be made (dir)
  Busy,           // the mailer (or another door) holds the destination
  CannotWrite,    // the busy flag could not be made in dir: reason says why (read-only, ...)
  CannotWriteFile,  // the packet's file could not be written (file)
  CannotAnnounce,   // the flow line could not be appended (flow, reason); the file is gone again
};

struct SendReport {
  SendResult result = SendResult::Sent;
  std::string dir;     // the destination's outbound directory, ending in '/'
  std::string file;    // the packet's full path there
  std::string flow;    // the flow file's full path
  std::string reason;  // the system's word on a failure ("Permission denied"; a link named so)
};

// Sends bytes as the file `name` (a name unique to the sender) to `to`, in the outbound of a
// board of zone ownZone.
SendReport SendToOutbound(std::string_view outbound, uint16_t ownZone, const FtnAddress& to,
                          std::string_view name, std::string_view bytes);

// Whether a directory of the exchange is there (a link to one counts).
bool MailDirectoryExists(std::string_view dir);
// The plain files of the secure inbound (no links, FIFOs or devices) whose names are prefix
// (matched without regard to case) and then only letters, digits, '.', '-' and '_', at most
// 100 bytes in all; sorted.
std::vector<std::string> InboundFiles(std::string_view inbound, std::string_view prefix);
// Whether a name is one that InboundFiles gives for prefix.
bool IsPacketName(std::string_view name, std::string_view prefix);

}  // namespace bixo::door::interbbs
