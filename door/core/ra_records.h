/*
 * Gives code typed access to single fields of fixed-size file records without unpacking them into
 * a second structure. Each record type derives from ByteRecord with its size, and its named
 * accessors pass a fixed offset, and for text a capacity, to the base's readers and writers. A
 * value is decoded on every read and a setter changes only its own field's bytes, so a loaded
 * record can be written back whole. The global ra holds the session's shared records, and the
 * shorthand functions hand out references into it.
 */
#pragma once
// The records of the RemoteAccess files the door shares with the BBS. Records are byte arrays of
// the files' own sizes with typed accessors at the fields' offsets (little-endian; string[N] is a
// length byte and N characters); bytes the door does not use stay exactly as read.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace door::core {

// The base of the records, where N is the size in the file. Offsets count from 0 and nothing
// checks them against N, so the last byte of a field must lie below N: a 16-bit field needs o + 1
// < N, a string field o + cap < N.
template <size_t N>
struct ByteRecord {
  static constexpr size_t kSize = N;
  // Zeroed at construction, so a record that was never read gives 0, false and empty strings.
  std::array<uint8_t, N> bytes{};

  uint8_t U8(size_t o) const { return bytes[o]; }
  void SetU8(size_t o, uint8_t v) { bytes[o] = v; }
  // Any nonzero byte counts as true, while SetFlag stores just 0 or 1; setting a flag that was
  // read as 255 to true leaves 1 in the record.
  bool Flag(size_t o) const { return bytes[o] != 0; }
  void SetFlag(size_t o, bool v) { bytes[o] = v ? 1 : 0; }
  // Put together byte by byte, so odd offsets and the host's byte order don't matter: 2C 01 gives
  // 0x012C, which is 300.
  uint16_t U16(size_t o) const { return uint16_t(bytes[o] | (bytes[o + 1] << 8)); }
  void SetU16(size_t o, uint16_t v) { bytes[o] = uint8_t(v); bytes[o + 1] = uint8_t(v >> 8); }
  // The same 16 bits taken as signed: FF FF gives -1.
  int16_t S16(size_t o) const { return int16_t(U16(o)); }
  void SetS16(size_t o, int16_t v) { SetU16(o, uint16_t(v)); }
  int32_t S32(size_t o) const {
    // Each byte is widened to unsigned before its shift; a top byte of 80 hex or more shifted as
    // an int would run into the sign bit.
    return int32_t(uint32_t(bytes[o]) | uint32_t(bytes[o + 1]) << 8 | uint32_t(bytes[o + 2]) << 16 |
                   uint32_t(bytes[o + 3]) << 24);
  }
  void SetS32(size_t o, int32_t v) {
    // Shifts the unsigned form so that negative values split cleanly, low byte first: -2 becomes
    // FE FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[o + i] = uint8_t(uint32_t(v) >> (8 * i));
  }
  // A string[cap] field: the length byte is clamped to cap.
  std::string Str(size_t o, size_t cap) const {
    // A damaged length byte can't carry the read into the next field: 200 in a string[35] gives 35
    // characters.
    size_t n = bytes[o] > cap ? cap : bytes[o];
    return std::string(reinterpret_cast<const char*>(&bytes[o + 1]), n);
  }
  // Writes a string[cap] field, cutting the text to cap; bytes behind the text stay.
  void SetStr(size_t o, size_t cap, std::string_view s) {
    // Cuts by bytes without telling the caller. The field takes cap + 1 bytes in all, and cap must
    // be at most 255 for the length to fit its byte.
    size_t n = s.size() > cap ? cap : s.size();
    bytes[o] = uint8_t(n);
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(&bytes[o + 1], s.data(), n);
  }
  void Clear() { bytes.fill(0); }
};

// EXITINFO.BBS, the caller's session record.
struct ExitInfoRecord : ByteRecord<2363> {
  uint16_t BaudRate() const { return U16(0); }
  void SetBaudRate(uint16_t v) { SetU16(0, v); }
  int32_t TotalCalls() const { return S32(2); }
  std::string LastCallerName() const { return Str(6, 35); }
  // A string[35] fills 36 bytes, 241 to 276, which is why the next field starts at 277. The same
  // sum checks the other neighbouring strings.
  std::string UserName() const { return Str(241, 35); }
  void SetUserName(std::string_view v) { SetStr(241, 35, v); }
  std::string UserLocation() const { return Str(277, 25); }
  void SetUserLocation(std::string_view v) { SetStr(277, 25, v); }
  std::string UserAddress1() const { return Str(354, 50); }
  std::string UserAddress2() const { return Str(405, 50); }
  std::string UserAddress3() const { return Str(456, 50); }
  std::string UserHandle() const { return Str(507, 35); }
  void SetUserHandle(std::string_view v) { SetStr(507, 35, v); }
  std::string UserComment() const { return Str(543, 80); }
  std::string DataPhone() const { return Str(628, 15); }
  void SetDataPhone(std::string_view v) { SetStr(628, 15, v); }
  std::string VoicePhone() const { return Str(644, 15); }
  void SetVoicePhone(std::string_view v) { SetStr(644, 15, v); }
  std::string LastCallTime() const { return Str(660, 5); }
  void SetLastCallTime(std::string_view v) { SetStr(660, 5, v); }
  std::string LastCallDate() const { return Str(666, 8); }
  void SetLastCallDate(std::string_view v) { SetStr(666, 8, v); }
  uint8_t UserAttributes1() const { return U8(675); }
  void SetUserAttributes1(uint8_t v) { SetU8(675, v); }
  uint8_t UserAttributes2() const { return U8(676); }
  void SetUserAttributes2(uint8_t v) { SetU8(676, v); }
  // i isn't checked; 4 would read the first byte of the credit at 681.
  uint8_t UserFlags(int i) const { return U8(677 + i); }  // 0..3: A..D
  int32_t NetmailCredit() const { return S32(681); }
  uint16_t MsgsPosted() const { return U16(689); }
  uint16_t Security() const { return U16(691); }
  void SetSecurity(uint16_t v) { SetU16(691, v); }
  int32_t HighMsgRead() const { return S32(693); }
  int32_t TimesCalled() const { return S32(697); }
  void SetTimesCalled(int32_t v) { SetS32(697, v); }
  int32_t Uploads() const { return S32(701); }
  int32_t Downloads() const { return S32(705); }
  int32_t UploadsK() const { return S32(709); }
  int32_t DownloadsK() const { return S32(713); }
  // Signed, unlike TimeLeft, so it can go below zero.
  int16_t ElapsedToday() const { return S16(721); }
  void SetElapsedToday(int16_t v) { SetS16(721, v); }
  uint16_t ScreenLength() const { return U16(723); }
  void SetScreenLength(uint16_t v) { SetU16(723, v); }
  uint16_t UserGroup() const { return U16(726); }
  std::string FirstCallDate() const { return Str(1128, 8); }
  std::string BirthDate() const { return Str(1137, 8); }
  void SetBirthDate(std::string_view v) { SetStr(1137, 8, v); }
  std::string SubscriptionDate() const { return Str(1146, 8); }
  void SetSubscriptionDate(std::string_view v) { SetStr(1146, 8, v); }
  uint8_t LanguageNumber() const { return U8(1156); }
  void SetLanguageNumber(uint8_t v) { SetU8(1156, v); }
  uint8_t DateFormat() const { return U8(1157); }
  void SetDateFormat(uint8_t v) { SetU8(1157, v); }
  std::string ForwardTo() const { return Str(1158, 35); }
  uint16_t MsgArea() const { return U16(1194); }
  uint16_t FileArea() const { return U16(1196); }
  uint8_t DefaultProtocol() const { return U8(1198); }
  uint16_t FileGroup() const { return U16(1199); }
  uint8_t Sex() const { return U8(1202); }
  uint16_t MsgGroup() const { return U16(1207); }
  uint8_t EventStatus() const { return U8(1257); }
  std::string EventStartTime() const { return Str(1258, 5); }
  uint8_t EventErrorLevel() const { return U8(1264); }
  uint16_t TimeLeft() const { return U16(1293); }
  // The field is unsigned, so a caller must stop at zero itself: -1 passed here would be stored as
  // 65535.
  void SetTimeLeft(uint16_t v) { SetU16(1293, v); }
  int16_t UserRecordNumber() const { return S16(1299); }
  void SetUserRecordNumber(int16_t v) { SetS16(1299, v); }
  uint16_t PageCount() const { return U16(1303); }
  uint16_t DownloadLimit() const { return U16(1305); }
  void SetDownloadLimit(uint16_t v) { SetU16(1305, v); }
  std::string TimeOfCreation() const { return Str(1307, 5); }
  void SetTimeOfCreation(std::string_view s) { SetStr(1307, 5, s); }
  bool WantsChat() const { return Flag(1317); }
  void SetWantsChat(bool v) { SetFlag(1317, v); }
  bool ErrorFreeConnect() const { return Flag(1971); }
  bool SysopNext() const { return Flag(1972); }
  void SetSysopNext(bool v) { SetFlag(1972, v); }
  bool EmsiSession() const { return Flag(1973); }
  std::string EmsiRequests() const { return Str(2097, 40); }
  std::string EmsiSoftware() const { return Str(2138, 40); }
  uint8_t StatusLinePage() const { return U8(2263); }
  void SetStatusLinePage(uint8_t v) { SetU8(2263, v); }
  bool RipMode() const { return Flag(2276); }
};

// CONFIG.RA.
struct RaConfigRecord : ByteRecord<6331> {
  uint16_t Version() const { return U16(0); }
  // Seven slots of 6 bytes, from 595 for day 0 to 631 for day 6. They end right where PagingEnd's
  // begin, so a day of 7 would return Sunday's end time.
  std::string PagingStart(int day) const { return Str(595 + 6 * day, 5); }  // 0 = Sunday
  std::string PagingEnd(int day) const { return Str(637 + 6 * day, 5); }
  std::string TextFileDir() const { return Str(812, 60); }
  std::string MsgBaseDir() const { return Str(995, 60); }
  std::string SystemDir() const { return Str(1056, 60); }
  std::string LogFileName() const { return Str(1410, 60); }
  void SetLogFileName(std::string_view s) { SetStr(1410, 60, s); }
  bool DirectVideo() const { return Flag(1475); }
  bool SnowCheck() const { return Flag(1476); }
  bool CommandCodeAllowed() const { return Flag(1496); }   // texts may run a command (^X)
  uint8_t StatusFg() const { return U8(1524); }
  uint8_t StatusBg() const { return U8(1525); }
  uint8_t HighlightFg() const { return U8(1528); }
  uint8_t HighlightBg() const { return U8(1529); }
  bool MultiLine() const { return Flag(1538); }
  bool ShortLogStyle() const { return Flag(1547); }
  // The base lies one slot before the first key, since n counts from 1: key 1 is at 1552, key 10
  // at 2101. An n of 0 would read other settings as text.
  std::string FunctionKeyCommand(int n) const { return Str(1491 + 61 * n, 60); }  // 1..10
  bool ShellOption() const { return Flag(3026); }
  std::string SemaphoreDir() const { return Str(3027, 60); }
};

// MODEM.RA.
struct ModemConfigRecord : ByteRecord<1287> {
  bool SendBreakOnPurge() const { return Flag(10); }
  std::string ErrorFreeSuffix() const { return Str(843, 15); }
};

// One record of LANGUAGE.RA.
struct LanguageRecordType : ByteRecord<466> {
  std::string Name() const { return Str(0, 20); }
  void SetName(std::string_view s) { SetStr(0, 20, s); }
  std::string RalFile() const { return Str(22, 60); }
  void SetRalFile(std::string_view s) { SetStr(22, 60, s); }
  std::string TextFileDir() const { return Str(144, 60); }
};

// One record of LIMITS.RA.
struct LimitsRecord : ByteRecord<80> {
  uint16_t Level() const { return U16(0); }
  uint16_t DailyLimit() const { return U16(2); }
};

// The caller's entry in USERON.BBS, the list of who is on which line.
struct UserOnRecordType : ByteRecord<214> {
  std::string Name() const { return Str(0, 35); }
  std::string Alias() const { return Str(36, 35); }
  uint8_t Line() const { return U8(72); }
  std::string City() const { return Str(75, 25); }
};

// The records that the whole library shares. LimitsRecord and UserOnRecordType are not kept here;
// their users hold their own.
struct RaFilesState {
  ExitInfoRecord ExitInfo;
  RaConfigRecord RaConfig;
  ModemConfigRecord ModemConfig;
  LanguageRecordType LanguageRecord;
};

// One instance for the program, so a change made through any reference is seen by all other users
// at once.
extern RaFilesState ra;
void ResetRaFiles();
// Shorthands used all over the library.
inline ExitInfoRecord& ExitInfo() { return ra.ExitInfo; }
// Returns the shared record itself, not a copy. Setters called on it change memory only; writing
// the file is a separate step.
inline RaConfigRecord& RaConfig() { return ra.RaConfig; }
inline ModemConfigRecord& ModemConfig() { return ra.ModemConfig; }
inline LanguageRecordType& LanguageRecord() { return ra.LanguageRecord; }

// The download-limit offset of LIMITS.RA for a speed.
size_t LimitsOffsetForSpeed(uint16_t baud);

}  // namespace door::core
