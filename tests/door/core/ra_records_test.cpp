// The record layouts: every field inside its record, no two fields sharing a byte, repeated
// fields not running into themselves; and the typed accessors on a record of random bytes.
#include <bixo/door/core/ra_records.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using bixo::door::core::Field;
using bixo::door::core::FieldType;

struct Layout {
  const char* file;
  size_t size;
  std::vector<Field> fields;
};

std::vector<Field> LimitsFields() {
  std::vector<Field> all(std::begin(bixo::door::core::limits::kFields), std::end(bixo::door::core::limits::kFields));
  for (const auto& s : bixo::door::core::limits::kSpeedLimits) all.push_back(s.limit);
  return all;
}

template <size_t N>
std::vector<Field> Fields(const Field (&table)[N]) {
  return std::vector<Field>(table, table + N);
}

std::vector<Layout> Layouts() {
  namespace c = bixo::door::core;
  return {
      {"EXITINFO.BBS", c::exitinfo::kSize, Fields(c::exitinfo::kFields)},
      {"CONFIG.RA", c::raconfig::kSize, Fields(c::raconfig::kFields)},
      {"MODEM.RA", c::modemconfig::kSize, Fields(c::modemconfig::kFields)},
      {"LANGUAGE.RA", c::language::kSize, Fields(c::language::kFields)},
      {"LIMITS.RA", c::limits::kSize, LimitsFields()},
      {"USERON.BBS", c::useron::kSize, Fields(c::useron::kFields)},
  };
}

TEST(RecordLayouts, FieldsFitTheirRecordAndNeverShareAByte) {
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(l.file);
    std::vector<const char*> owner(l.size, nullptr);
    std::set<std::string> names;
    for (const Field& f : l.fields) {
      EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
      EXPECT_EQ(f.type == FieldType::Str, f.cap > 0) << f.name;
      EXPECT_GE(f.count, 1) << f.name;
      if (f.count > 1) {
        EXPECT_GE(f.stride, f.Size()) << f.name << " runs into its next";
      }
      ASSERT_LE(f.offset + f.Span(), l.size) << f.name << " ends past the record";
      for (int i = 0; i < f.count; ++i)
        for (size_t b = f[i].offset; b < f[i].offset + f.Size(); ++b) {
          EXPECT_EQ(owner[b], nullptr) << f.name << " and " << owner[b] << " share byte " << b;
          owner[b] = f.name;
        }
    }
  }
}

// Accessors read and write little-endian at the field, strings as a length byte and the text;
// a string longer than the field is cut, a length byte past it is clamped, and only the
// field's own bytes change.
TEST(RecordLayouts, AccessorsTouchOnlyTheirField) {
  namespace ei = bixo::door::core::exitinfo;
  std::mt19937 rng(11);
  bixo::door::core::ExitInfoRecord rec;
  for (auto& b : rec.bytes) b = uint8_t(rng());
  const auto before = rec.bytes;
  auto changedOnly = [&](const Field& f) {
    for (size_t i = 0; i < rec.bytes.size(); ++i)
      if (i < f.offset || i >= f.offset + f.Size()) {
        ASSERT_EQ(rec.bytes[i], before[i]) << f.name << " byte " << i;
      }
  };

  rec.SetU16(ei::TimeLeft, 0x1234);
  EXPECT_EQ(rec.bytes[ei::TimeLeft.offset], 0x34);
  EXPECT_EQ(rec.TimeLeft(), 0x1234);
  changedOnly(ei::TimeLeft);
  rec.bytes = before;

  rec.SetS32(ei::Uploads, -2);
  EXPECT_EQ(rec.Uploads(), -2);
  EXPECT_EQ(rec.bytes[ei::Uploads.offset + 3], 0xFF);
  changedOnly(ei::Uploads);
  rec.bytes = before;

  rec.SetStr(ei::UserName, std::string(50, 'x'));
  EXPECT_EQ(rec.UserName(), std::string(35, 'x'));
  changedOnly(ei::UserName);
  rec.bytes = before;

  rec.SetStr(ei::UserName, "Jan");
  EXPECT_EQ(rec.UserName(), "Jan");
  EXPECT_EQ(rec.bytes[ei::UserName.offset + 4], before[ei::UserName.offset + 4]) << "bytes behind the text stay";
  rec.bytes[ei::UserName.offset] = 200;
  EXPECT_EQ(rec.UserName().size(), 35u);
  rec.bytes = before;

  rec.SetU8(ei::UserFlags[2], 0xA5);
  EXPECT_EQ(rec.UserFlags(2), 0xA5);
  EXPECT_EQ(rec.bytes[ei::UserFlags.offset + 2], 0xA5);
  changedOnly(ei::UserFlags[2]);
}

// A speed of the table has its own download limit; any other speed shares one.
TEST(RecordLayouts, DownloadLimitBySpeed) {
  bixo::door::core::LimitsRecord rec;
  for (const auto& s : bixo::door::core::limits::kSpeedLimits) rec.SetU16(s.limit, s.baud / 100 + 1);
  rec.SetU16(bixo::door::core::limits::OtherSpeedLimit, 999);
  for (const auto& s : bixo::door::core::limits::kSpeedLimits) EXPECT_EQ(rec.DownloadLimitFor(s.baud), s.baud / 100 + 1);
  EXPECT_EQ(rec.DownloadLimitFor(64000), 999);
  EXPECT_EQ(rec.DownloadLimitFor(2401), 999);
}

}  // namespace
