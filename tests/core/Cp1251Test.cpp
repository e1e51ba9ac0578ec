/*
 * Tests the cp1251 conversions and the fixed-layout byte helpers: every byte but 0x98 survives a
 * round trip through UTF-8, broken UTF-8 and characters cp1251 lacks become "?", short strings are
 * cut to their capacity, and integers are little-endian.
 */
#include <gtest/gtest.h>

#include "platform/core/Bytes.h"
#include "platform/core/Cp1251.h"

TEST(Cp1251, RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, ConvertsCyrillicAndReplacesWhatItCannotHold) {
  struct Case {
    std::string utf8;
    std::string cp1251;
  };
  const Case cases[] = {
      {"Ёж", "\xA8\xE6"}, {"ёлка", "\xB8\xEB\xEA\xE0"}, {"№ 5", "\xB9 5"}, {"日本", "??"},
      {"a\xC3", "a?"},  // broken UTF-8
      {"€", "\x88"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Bytes, ShortStringIsCutToCapacityAndIgnoresStaleBytes) {
  uint8_t field[31];
  std::fill(std::begin(field), std::end(field), 'x');
  PutShortString(field, 30, "Кот");
  EXPECT_EQ(field[0], 3);
  EXPECT_EQ(field[4], 'x');  // bytes after the used length are left alone
  EXPECT_EQ(GetShortString(field, 30), "Кот");

  PutShortString(field, 30, std::string(40, 'a'));
  EXPECT_EQ(field[0], 30);
  // The length byte now claims 200, but reading stops at the capacity of 30 and gives only the
  // bytes written.
  field[0] = 200;  // a damaged length never reads past the field
  EXPECT_EQ(GetShortString(field, 30), std::string(30, 'a'));
}

TEST(Bytes, IntegersAreLittleEndianAndFlagsAnyNonZero) {
  uint8_t b[4];
  // -2 is all ones but its lowest bit, so the low byte 0xFE comes first and the high byte is 0xFF.
  PutInt32LE(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(GetInt32LE(b), -2);
  uint8_t flag = 7;
  EXPECT_TRUE(GetFlag(&flag));
}
