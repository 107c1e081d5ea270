/*
 * Checks the clock text for a number of seconds: hours run on past 24 and past two digits (90061 =
 * 25 × 3600 + 60 + 1 gives 25:01:01), and a negative count shows as zero.
 */
#include "common/time_format.h"

#include <gtest/gtest.h>

namespace voxpile {
namespace {

TEST(FormatDuration, ShowsHoursMinutesAndSecondsWithoutWrappingHours) {
  const struct {
    qint64 seconds;
    const char* shown;
  } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},     {60, "00:01:00"},
               {3599, "00:59:59"},  {3600, "01:00:00"},   {7200, "02:00:00"},
               {90061, "25:01:01"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(formatDuration(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
  }
}

}  // namespace
}  // namespace voxpile
