// The plain text helpers that both front ends' records use: CSV fields that a
// spreadsheet reads back as they were, and ISO times on either side of 1970.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "model/text/csv_field.h"
#include "model/text/iso_time.h"

namespace {

// A comma, a double quote, a line feed or a carriage return forces quotes, and inner double quotes
// are doubled. Semicolons, apostrophes and spaces do not, so such text stays as typed.
TEST(CsvField, QuotedOnlyWhenASpreadsheetWouldSplitIt) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"", ""},
      {"Fluke 87V", "Fluke 87V"},
      {"Fluke 87V, SN 1234", "\"Fluke 87V, SN 1234\""},
      {"the \"good\" meter", "\"the \"\"good\"\" meter\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"'single' and ;semicolon", "'single' and ;semicolon"},
  };
  for (const auto& c : cases) EXPECT_EQ(model::CsvField(c.text), c.field) << c.text;
}

// Strings take the same quoting as CsvField, while null leaves the field empty instead of writing
// a word.
TEST(CsvValue, ScalarsAsTheirTextStringsAsFieldsNullAsEmpty) {
  EXPECT_EQ(model::CsvValue(nullptr), "");
  EXPECT_EQ(model::CsvValue("a,b"), "\"a,b\"");
  EXPECT_EQ(model::CsvValue(true), "true");
  EXPECT_EQ(model::CsvValue(3.3125625), "3.3125625");
  EXPECT_EQ(model::CsvValue(-5), "-5");
}

TEST(IsoTime, UtcWithMillisecondsOnEitherSideOfTheEpoch) {
  using std::chrono::milliseconds;
  // One millisecond before 1970 must round down to the previous second and show .999; cutting
  // toward zero would leave a negative fraction. 2000 is a leap year although it is a century,
  // because 400 divides it.
  const struct {
    long long millisecondsSinceEpoch;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},
      {1797392468123, "2026-12-16T03:41:08.123Z"},
  };
  for (const auto& c : cases) {
    const std::chrono::system_clock::time_point time{milliseconds(c.millisecondsSinceEpoch)};
    EXPECT_EQ(model::IsoTime(time), c.text) << c.millisecondsSinceEpoch;
  }
}

}  // namespace
