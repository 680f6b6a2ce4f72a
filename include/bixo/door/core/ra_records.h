#pragma once
// The records of the RemoteAccess files the door shares with the BBS. Each file's layout is one
// table of fields (offset, type, name), written once here: the door's readers, the demo BBS
// generator and the tests all go through it. Records are byte arrays of the files' own sizes
// with typed accessors built on those fields (little-endian; string[N] is a length byte and N
// characters); bytes the door does not use stay exactly as read.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bixo::door::core {

// How a field is stored: a byte, a flag byte, 16 or 32 bits, or a string with its length byte.
enum class FieldType : uint8_t { U8, Flag, U16, S16, S32, Str };

// One field of a record. A repeated field (one per weekday, per function key) is count fields
// stride bytes apart; field[i] is the i-th (0-based).
struct Field {
  uint16_t offset;     // from the start of the record
  FieldType type;
  const char* name;    // as reports show it
  uint8_t cap = 0;     // string[cap]
  uint8_t count = 1;   // how many, for a repeated field
  uint8_t stride = 0;  // bytes from one to the next

  // The bytes one of them takes.
  constexpr size_t Size() const {
    switch (type) {
      case FieldType::U8: case FieldType::Flag: return 1;
      case FieldType::U16: case FieldType::S16: return 2;
      case FieldType::S32: return 4;
      case FieldType::Str: return size_t(cap) + 1;
    }
    return 0;
  }
  // The bytes all of them span.
  constexpr size_t Span() const { return size_t(stride) * (count - 1) + Size(); }
  // The i-th field of a repeated one.
  constexpr Field operator[](int i) const {
    return Field{uint16_t(offset + stride * i), type, name, cap, 1, 0};
  }
};

// Shorthands for the tables: a field of each type at offset o named n, and a repeated one.
namespace field {
constexpr Field U8(uint16_t o, const char* n) { return {o, FieldType::U8, n}; }
constexpr Field Flag(uint16_t o, const char* n) { return {o, FieldType::Flag, n}; }
constexpr Field U16(uint16_t o, const char* n) { return {o, FieldType::U16, n}; }
constexpr Field S16(uint16_t o, const char* n) { return {o, FieldType::S16, n}; }
constexpr Field S32(uint16_t o, const char* n) { return {o, FieldType::S32, n}; }
constexpr Field Str(uint16_t o, uint8_t cap, const char* n) { return {o, FieldType::Str, n, cap}; }
constexpr Field Repeated(Field f, uint8_t count, uint8_t stride) {
  f.count = count;
  f.stride = stride;
  return f;
}
}  // namespace field

// EXITINFO.BBS, the caller's session record.
namespace exitinfo {
using namespace field;
inline constexpr size_t kSize = 2363;
inline constexpr Field BaudRate = U16(0, "BaudRate");
inline constexpr Field TotalCalls = S32(2, "TotalCalls");
inline constexpr Field LastCallerName = Str(6, 35, "LastCallerName");
inline constexpr Field UserName = Str(241, 35, "UserName");
inline constexpr Field UserLocation = Str(277, 25, "UserLocation");
inline constexpr Field UserAddress1 = Str(354, 50, "UserAddress1");
inline constexpr Field UserAddress2 = Str(405, 50, "UserAddress2");
inline constexpr Field UserAddress3 = Str(456, 50, "UserAddress3");
inline constexpr Field UserHandle = Str(507, 35, "UserHandle");
inline constexpr Field UserComment = Str(543, 80, "UserComment");
inline constexpr Field DataPhone = Str(628, 15, "DataPhone");
inline constexpr Field VoicePhone = Str(644, 15, "VoicePhone");
inline constexpr Field LastCallTime = Str(660, 5, "LastCallTime");
inline constexpr Field LastCallDate = Str(666, 8, "LastCallDate");
inline constexpr Field UserAttributes1 = U8(675, "UserAttributes1");
inline constexpr Field UserAttributes2 = U8(676, "UserAttributes2");
inline constexpr Field UserFlags = Repeated(U8(677, "UserFlags"), 4, 1);  // A..D
inline constexpr Field NetmailCredit = S32(681, "NetmailCredit");
inline constexpr Field MsgsPosted = U16(689, "MsgsPosted");
inline constexpr Field Security = U16(691, "Security");
inline constexpr Field HighMsgRead = S32(693, "HighMsgRead");
inline constexpr Field TimesCalled = S32(697, "TimesCalled");
inline constexpr Field Uploads = S32(701, "Uploads");
inline constexpr Field Downloads = S32(705, "Downloads");
inline constexpr Field UploadsK = S32(709, "UploadsK");
inline constexpr Field DownloadsK = S32(713, "DownloadsK");
inline constexpr Field ElapsedToday = S16(721, "ElapsedToday");
inline constexpr Field ScreenLength = U16(723, "ScreenLength");
inline constexpr Field UserGroup = U16(726, "UserGroup");
inline constexpr Field FirstCallDate = Str(1128, 8, "FirstCallDate");
inline constexpr Field BirthDate = Str(1137, 8, "BirthDate");
inline constexpr Field SubscriptionDate = Str(1146, 8, "SubscriptionDate");
inline constexpr Field LanguageNumber = U8(1156, "LanguageNumber");
inline constexpr Field DateFormat = U8(1157, "DateFormat");
inline constexpr Field ForwardTo = Str(1158, 35, "ForwardTo");
inline constexpr Field MsgArea = U16(1194, "MsgArea");
inline constexpr Field FileArea = U16(1196, "FileArea");
inline constexpr Field DefaultProtocol = U8(1198, "DefaultProtocol");
inline constexpr Field FileGroup = U16(1199, "FileGroup");
inline constexpr Field Sex = U8(1202, "Sex");
inline constexpr Field MsgGroup = U16(1207, "MsgGroup");
inline constexpr Field EventStatus = U8(1257, "EventStatus");
inline constexpr Field EventStartTime = Str(1258, 5, "EventStartTime");
inline constexpr Field EventErrorLevel = U8(1264, "EventErrorLevel");
inline constexpr Field TimeLeft = U16(1293, "TimeLeft");
inline constexpr Field UserRecordNumber = S16(1299, "UserRecordNumber");
inline constexpr Field PageCount = U16(1303, "PageCount");
inline constexpr Field DownloadLimit = U16(1305, "DownloadLimit");
inline constexpr Field TimeOfCreation = Str(1307, 5, "TimeOfCreation");
inline constexpr Field WantsChat = Flag(1317, "WantsChat");
inline constexpr Field ErrorFreeConnect = Flag(1971, "ErrorFreeConnect");
inline constexpr Field SysopNext = Flag(1972, "SysopNext");
inline constexpr Field EmsiSession = Flag(1973, "EmsiSession");
inline constexpr Field EmsiRequests = Str(2097, 40, "EmsiRequests");
inline constexpr Field EmsiSoftware = Str(2138, 40, "EmsiSoftware");
inline constexpr Field StatusLinePage = U8(2263, "StatusLinePage");
inline constexpr Field RipMode = Flag(2276, "RipMode");
inline constexpr Field kFields[] = {
    BaudRate, TotalCalls, LastCallerName, UserName, UserLocation, UserAddress1, UserAddress2,
    UserAddress3, UserHandle, UserComment, DataPhone, VoicePhone, LastCallTime, LastCallDate,
    UserAttributes1, UserAttributes2, UserFlags, NetmailCredit, MsgsPosted, Security,
    HighMsgRead, TimesCalled, Uploads, Downloads, UploadsK, DownloadsK, ElapsedToday,
    ScreenLength, UserGroup, FirstCallDate, BirthDate, SubscriptionDate, LanguageNumber,
    DateFormat, ForwardTo, MsgArea, FileArea, DefaultProtocol, FileGroup, Sex, MsgGroup, EventStatus, EventStartTime, EventErrorLevel, TimeLeft, UserRecordNumber,
    PageCount, DownloadLimit, TimeOfCreation, WantsChat, ErrorFreeConnect, SysopNext,
    EmsiSession, EmsiRequests, EmsiSoftware, StatusLinePage, RipMode};
}  // namespace exitinfo

// CONFIG.RA.
namespace raconfig {
using namespace field;
inline constexpr size_t kSize = 6331;
inline constexpr Field Version = U16(0, "Version");
inline constexpr Field PagingStart = Repeated(Str(595, 5, "PagingStart"), 7, 6);  // 0 = Sunday
inline constexpr Field PagingEnd = Repeated(Str(637, 5, "PagingEnd"), 7, 6);
inline constexpr Field TextFileDir = Str(812, 60, "TextFileDir");
inline constexpr Field MsgBaseDir = Str(995, 60, "MsgBaseDir");
inline constexpr Field SystemDir = Str(1056, 60, "SystemDir");
inline constexpr Field LogFileName = Str(1410, 60, "LogFileName");
inline constexpr Field DirectVideo = Flag(1475, "DirectVideo");
inline constexpr Field SnowCheck = Flag(1476, "SnowCheck");
inline constexpr Field CommandCodeAllowed = Flag(1496, "CommandCodeAllowed");  // texts may run a command (^X)
inline constexpr Field StatusFg = U8(1524, "StatusFg");
inline constexpr Field StatusBg = U8(1525, "StatusBg");
inline constexpr Field HighlightFg = U8(1528, "HighlightFg");
inline constexpr Field HighlightBg = U8(1529, "HighlightBg");
inline constexpr Field MultiLine = Flag(1538, "MultiLine");
inline constexpr Field ShortLogStyle = Flag(1547, "ShortLogStyle");
inline constexpr Field FunctionKeys = Repeated(Str(1552, 60, "FunctionKeys"), 10, 61);  // F1..F10
inline constexpr Field ShellOption = Flag(3026, "ShellOption");
inline constexpr Field SemaphoreDir = Str(3027, 60, "SemaphoreDir");
inline constexpr Field kFields[] = {
    Version, PagingStart, PagingEnd, TextFileDir, MsgBaseDir, SystemDir, LogFileName,
    DirectVideo, SnowCheck, CommandCodeAllowed, StatusFg, StatusBg, HighlightFg, HighlightBg, MultiLine,
    ShortLogStyle, FunctionKeys, ShellOption, SemaphoreDir};
}  // namespace raconfig

// MODEM.RA.
namespace modemconfig {
using namespace field;
inline constexpr size_t kSize = 1287;
inline constexpr Field SendBreakOnPurge = Flag(10, "SendBreakOnPurge");
inline constexpr Field ErrorFreeSuffix = Str(843, 15, "ErrorFreeSuffix");
inline constexpr Field kFields[] = {SendBreakOnPurge, ErrorFreeSuffix};
}  // namespace modemconfig

// One record of LANGUAGE.RA.
namespace language {
using namespace field;
inline constexpr size_t kSize = 466;
inline constexpr Field Name = Str(0, 20, "Name");
inline constexpr Field RalFile = Str(22, 60, "RalFile");
inline constexpr Field TextFileDir = Str(144, 60, "TextFileDir");
inline constexpr Field kFields[] = {Name, RalFile, TextFileDir};
}  // namespace language

// One record of LIMITS.RA: a security level's daily time and its download limits by speed.
namespace limits {
using namespace field;
inline constexpr size_t kSize = 80;
inline constexpr Field Level = U16(0, "Level");
inline constexpr Field DailyLimit = U16(2, "DailyLimit");
// The speeds with a download limit of their own (0: a local session) ...
struct SpeedLimit {
  uint16_t baud;
  Field limit;
};
inline constexpr SpeedLimit kSpeedLimits[] = {
    {0, U16(26, "DownloadLimitLocal")},   {300, U16(4, "DownloadLimit300")},
    {1200, U16(6, "DownloadLimit1200")},  {2400, U16(8, "DownloadLimit2400")},
    {4800, U16(10, "DownloadLimit4800")}, {7200, U16(12, "DownloadLimit7200")},
    {9600, U16(14, "DownloadLimit9600")}, {12000, U16(16, "DownloadLimit12000")},
    {14400, U16(18, "DownloadLimit14400")}, {16800, U16(20, "DownloadLimit16800")},
    {19200, U16(22, "DownloadLimit19200")}, {21600, U16(38, "DownloadLimit21600")},
    {24000, U16(40, "DownloadLimit24000")}, {26400, U16(42, "DownloadLimit26400")},
    {28800, U16(44, "DownloadLimit28800")}, {31200, U16(63, "DownloadLimit31200")},
    {33600, U16(65, "DownloadLimit33600")}, {38400, U16(24, "DownloadLimit38400")},
    {57600, U16(46, "DownloadLimit57600")},
};
// ... and the one for every other speed.
inline constexpr Field OtherSpeedLimit = U16(48, "DownloadLimitOther");
inline constexpr Field kFields[] = {Level, DailyLimit, OtherSpeedLimit};  // and kSpeedLimits
}  // namespace limits

// One record of USERON.BBS, the list of who is on which line.
namespace useron {
using namespace field;
inline constexpr size_t kSize = 214;
inline constexpr Field Name = Str(0, 35, "Name");
inline constexpr Field Alias = Str(36, 35, "Alias");
inline constexpr Field Line = U8(72, "Line");
inline constexpr Field City = Str(75, 25, "City");
inline constexpr Field kFields[] = {Name, Alias, Line, City};
}  // namespace useron

// A record of N bytes as the file holds it.
template <size_t N>
struct ByteRecord {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  // The typed reads and writes of a field (little-endian), one pair per type.
  uint8_t U8(Field f) const { return bytes[f.offset]; }
  void SetU8(Field f, uint8_t v) { bytes[f.offset] = v; }
  bool Flag(Field f) const { return bytes[f.offset] != 0; }
  void SetFlag(Field f, bool v) { bytes[f.offset] = v ? 1 : 0; }
  uint16_t U16(Field f) const { return uint16_t(bytes[f.offset] | (bytes[f.offset + 1] << 8)); }
  void SetU16(Field f, uint16_t v) {
    bytes[f.offset] = uint8_t(v);
    bytes[f.offset + 1] = uint8_t(v >> 8);
  }
  int16_t S16(Field f) const { return int16_t(U16(f)); }
  void SetS16(Field f, int16_t v) { SetU16(f, uint16_t(v)); }
  int32_t S32(Field f) const {
    const size_t o = f.offset;
    return int32_t(uint32_t(bytes[o]) | uint32_t(bytes[o + 1]) << 8 | uint32_t(bytes[o + 2]) << 16 |
                   uint32_t(bytes[o + 3]) << 24);
  }
  void SetS32(Field f, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[f.offset + i] = uint8_t(uint32_t(v) >> (8 * i));
  }
  // A string field: the length byte is clamped to the field's size.
  std::string Str(Field f) const {
    size_t n = bytes[f.offset] > f.cap ? f.cap : bytes[f.offset];
    return std::string(reinterpret_cast<const char*>(&bytes[f.offset + 1]), n);
  }
  // Writes a string field, cutting the text to the field's size; bytes behind the text stay.
  void SetStr(Field f, std::string_view s) {
    size_t n = s.size() > f.cap ? f.cap : s.size();
    bytes[f.offset] = uint8_t(n);
    if (n) std::memcpy(&bytes[f.offset + 1], s.data(), n);
  }
  // The value as text, whatever its type (for reports).
  std::string Text(Field f) const {
    switch (f.type) {
      case FieldType::U8: case FieldType::Flag: return std::to_string(U8(f));
      case FieldType::U16: return std::to_string(U16(f));
      case FieldType::S16: return std::to_string(S16(f));
      case FieldType::S32: return std::to_string(S32(f));
      case FieldType::Str: return Str(f);
    }
    return "";
  }
  // Every byte 0.
  void Clear() { bytes.fill(0); }
};

// EXITINFO.BBS, the caller's session record: each field read by its name (UserName(),
// TimeLeft() in minutes, ...) and, where the library changes it, set by Set and its name.
struct ExitInfoRecord : ByteRecord<exitinfo::kSize> {
  uint16_t BaudRate() const { return U16(exitinfo::BaudRate); }
  void SetBaudRate(uint16_t v) { SetU16(exitinfo::BaudRate, v); }
  int32_t TotalCalls() const { return S32(exitinfo::TotalCalls); }
  std::string LastCallerName() const { return Str(exitinfo::LastCallerName); }
  std::string UserName() const { return Str(exitinfo::UserName); }
  void SetUserName(std::string_view v) { SetStr(exitinfo::UserName, v); }
  std::string UserLocation() const { return Str(exitinfo::UserLocation); }
  void SetUserLocation(std::string_view v) { SetStr(exitinfo::UserLocation, v); }
  std::string UserAddress1() const { return Str(exitinfo::UserAddress1); }
  std::string UserAddress2() const { return Str(exitinfo::UserAddress2); }
  std::string UserAddress3() const { return Str(exitinfo::UserAddress3); }
  std::string UserHandle() const { return Str(exitinfo::UserHandle); }
  void SetUserHandle(std::string_view v) { SetStr(exitinfo::UserHandle, v); }
  std::string UserComment() const { return Str(exitinfo::UserComment); }
  std::string DataPhone() const { return Str(exitinfo::DataPhone); }
  void SetDataPhone(std::string_view v) { SetStr(exitinfo::DataPhone, v); }
  std::string VoicePhone() const { return Str(exitinfo::VoicePhone); }
  void SetVoicePhone(std::string_view v) { SetStr(exitinfo::VoicePhone, v); }
  std::string LastCallTime() const { return Str(exitinfo::LastCallTime); }
  void SetLastCallTime(std::string_view v) { SetStr(exitinfo::LastCallTime, v); }
  std::string LastCallDate() const { return Str(exitinfo::LastCallDate); }
  void SetLastCallDate(std::string_view v) { SetStr(exitinfo::LastCallDate, v); }
  uint8_t UserAttributes1() const { return U8(exitinfo::UserAttributes1); }
  void SetUserAttributes1(uint8_t v) { SetU8(exitinfo::UserAttributes1, v); }
  uint8_t UserAttributes2() const { return U8(exitinfo::UserAttributes2); }
  void SetUserAttributes2(uint8_t v) { SetU8(exitinfo::UserAttributes2, v); }
  uint8_t UserFlags(int i) const { return U8(exitinfo::UserFlags[i]); }  // 0..3: A..D
  int32_t NetmailCredit() const { return S32(exitinfo::NetmailCredit); }
  uint16_t MsgsPosted() const { return U16(exitinfo::MsgsPosted); }
  uint16_t Security() const { return U16(exitinfo::Security); }
  void SetSecurity(uint16_t v) { SetU16(exitinfo::Security, v); }
  int32_t HighMsgRead() const { return S32(exitinfo::HighMsgRead); }
  int32_t TimesCalled() const { return S32(exitinfo::TimesCalled); }
  void SetTimesCalled(int32_t v) { SetS32(exitinfo::TimesCalled, v); }
  int32_t Uploads() const { return S32(exitinfo::Uploads); }
  int32_t Downloads() const { return S32(exitinfo::Downloads); }
  int32_t UploadsK() const { return S32(exitinfo::UploadsK); }
  int32_t DownloadsK() const { return S32(exitinfo::DownloadsK); }
  int16_t ElapsedToday() const { return S16(exitinfo::ElapsedToday); }
  void SetElapsedToday(int16_t v) { SetS16(exitinfo::ElapsedToday, v); }
  uint16_t ScreenLength() const { return U16(exitinfo::ScreenLength); }
  void SetScreenLength(uint16_t v) { SetU16(exitinfo::ScreenLength, v); }
  uint16_t UserGroup() const { return U16(exitinfo::UserGroup); }
  std::string FirstCallDate() const { return Str(exitinfo::FirstCallDate); }
  std::string BirthDate() const { return Str(exitinfo::BirthDate); }
  void SetBirthDate(std::string_view v) { SetStr(exitinfo::BirthDate, v); }
  std::string SubscriptionDate() const { return Str(exitinfo::SubscriptionDate); }
  void SetSubscriptionDate(std::string_view v) { SetStr(exitinfo::SubscriptionDate, v); }
  uint8_t LanguageNumber() const { return U8(exitinfo::LanguageNumber); }
  void SetLanguageNumber(uint8_t v) { SetU8(exitinfo::LanguageNumber, v); }
  uint8_t DateFormat() const { return U8(exitinfo::DateFormat); }
  void SetDateFormat(uint8_t v) { SetU8(exitinfo::DateFormat, v); }
  std::string ForwardTo() const { return Str(exitinfo::ForwardTo); }
  uint16_t MsgArea() const { return U16(exitinfo::MsgArea); }
  uint16_t FileArea() const { return U16(exitinfo::FileArea); }
  uint8_t DefaultProtocol() const { return U8(exitinfo::DefaultProtocol); }
  uint16_t FileGroup() const { return U16(exitinfo::FileGroup); }
  uint8_t Sex() const { return U8(exitinfo::Sex); }
  uint16_t MsgGroup() const { return U16(exitinfo::MsgGroup); }
  uint8_t EventStatus() const { return U8(exitinfo::EventStatus); }
  std::string EventStartTime() const { return Str(exitinfo::EventStartTime); }
  uint8_t EventErrorLevel() const { return U8(exitinfo::EventErrorLevel); }
  uint16_t TimeLeft() const { return U16(exitinfo::TimeLeft); }
  void SetTimeLeft(uint16_t v) { SetU16(exitinfo::TimeLeft, v); }
  int16_t UserRecordNumber() const { return S16(exitinfo::UserRecordNumber); }
  void SetUserRecordNumber(int16_t v) { SetS16(exitinfo::UserRecordNumber, v); }
  uint16_t PageCount() const { return U16(exitinfo::PageCount); }
  uint16_t DownloadLimit() const { return U16(exitinfo::DownloadLimit); }
  void SetDownloadLimit(uint16_t v) { SetU16(exitinfo::DownloadLimit, v); }
  std::string TimeOfCreation() const { return Str(exitinfo::TimeOfCreation); }
  void SetTimeOfCreation(std::string_view s) { SetStr(exitinfo::TimeOfCreation, s); }
  bool WantsChat() const { return Flag(exitinfo::WantsChat); }
  void SetWantsChat(bool v) { SetFlag(exitinfo::WantsChat, v); }
  bool ErrorFreeConnect() const { return Flag(exitinfo::ErrorFreeConnect); }
  bool SysopNext() const { return Flag(exitinfo::SysopNext); }
  void SetSysopNext(bool v) { SetFlag(exitinfo::SysopNext, v); }
  bool EmsiSession() const { return Flag(exitinfo::EmsiSession); }
  std::string EmsiRequests() const { return Str(exitinfo::EmsiRequests); }
  std::string EmsiSoftware() const { return Str(exitinfo::EmsiSoftware); }
  uint8_t StatusLinePage() const { return U8(exitinfo::StatusLinePage); }
  void SetStatusLinePage(uint8_t v) { SetU8(exitinfo::StatusLinePage, v); }
  bool RipMode() const { return Flag(exitinfo::RipMode); }
};

// CONFIG.RA, the BBS's configuration: each field read by its name.
struct RaConfigRecord : ByteRecord<raconfig::kSize> {
  uint16_t Version() const { return U16(raconfig::Version); }
  std::string PagingStart(int day) const { return Str(raconfig::PagingStart[day]); }  // 0 = Sunday
  std::string PagingEnd(int day) const { return Str(raconfig::PagingEnd[day]); }
  std::string TextFileDir() const { return Str(raconfig::TextFileDir); }
  std::string MsgBaseDir() const { return Str(raconfig::MsgBaseDir); }
  std::string SystemDir() const { return Str(raconfig::SystemDir); }
  std::string LogFileName() const { return Str(raconfig::LogFileName); }
  void SetLogFileName(std::string_view s) { SetStr(raconfig::LogFileName, s); }
  bool DirectVideo() const { return Flag(raconfig::DirectVideo); }
  bool SnowCheck() const { return Flag(raconfig::SnowCheck); }
  bool CommandCodeAllowed() const { return Flag(raconfig::CommandCodeAllowed); }
  uint8_t StatusFg() const { return U8(raconfig::StatusFg); }
  uint8_t StatusBg() const { return U8(raconfig::StatusBg); }
  uint8_t HighlightFg() const { return U8(raconfig::HighlightFg); }
  uint8_t HighlightBg() const { return U8(raconfig::HighlightBg); }
  bool MultiLine() const { return Flag(raconfig::MultiLine); }
  bool ShortLogStyle() const { return Flag(raconfig::ShortLogStyle); }
  std::string FunctionKeyCommand(int n) const { return Str(raconfig::FunctionKeys[n - 1]); }  // 1..10
  bool ShellOption() const { return Flag(raconfig::ShellOption); }
  std::string SemaphoreDir() const { return Str(raconfig::SemaphoreDir); }
};

// MODEM.RA, the line's configuration: each field read by its name.
struct ModemConfigRecord : ByteRecord<modemconfig::kSize> {
  bool SendBreakOnPurge() const { return Flag(modemconfig::SendBreakOnPurge); }
  std::string ErrorFreeSuffix() const { return Str(modemconfig::ErrorFreeSuffix); }
};

// One record of LANGUAGE.RA, the caller's language: each field read by its name.
struct LanguageRecordType : ByteRecord<language::kSize> {
  std::string Name() const { return Str(language::Name); }
  void SetName(std::string_view s) { SetStr(language::Name, s); }
  std::string RalFile() const { return Str(language::RalFile); }
  void SetRalFile(std::string_view s) { SetStr(language::RalFile, s); }
  std::string TextFileDir() const { return Str(language::TextFileDir); }
};

// The field of LIMITS.RA that holds the download limit for a speed: its own, or the one for
// every other speed.
Field DownloadLimitField(uint16_t baud);

// One record of LIMITS.RA: the security level, its daily minutes and its download limit at a
// speed.
struct LimitsRecord : ByteRecord<limits::kSize> {
  uint16_t Level() const { return U16(limits::Level); }
  uint16_t DailyLimit() const { return U16(limits::DailyLimit); }
  uint16_t DownloadLimitFor(uint16_t baud) const { return U16(DownloadLimitField(baud)); }
};

// The caller's entry in USERON.BBS, the list of who is on which line: each field read by its
// name.
struct UserOnRecordType : ByteRecord<useron::kSize> {
  std::string Name() const { return Str(useron::Name); }
  std::string Alias() const { return Str(useron::Alias); }
  uint8_t Line() const { return U8(useron::Line); }
  std::string City() const { return Str(useron::City); }
};

// The session's records, read-only for a door: ExitInfo() is the caller's (name, time left,
// graphics), as DoorStart read it and the library keeps it up to date.
const ExitInfoRecord& ExitInfo();
const RaConfigRecord& RaConfig();
const ModemConfigRecord& ModemConfig();
const LanguageRecordType& LanguageRecord();

// The offset of that field.
size_t LimitsOffsetForSpeed(uint16_t baud);

}  // namespace bixo::door::core
