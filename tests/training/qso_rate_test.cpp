// The QSO rate rules, from the contact times of the latest unique contacts.
#include "training/qso_rate.h"

#include <gtest/gtest.h>

namespace voxpile {
namespace {

TEST(QsoRate, CountsAllContactsOverTheSessionOrTheLatestSixOverTheirSpan) {
  const struct {
    qint64 elapsed;
    QList<qint64> times;
    std::optional<QString> text;
  } cases[] = {
      {0, {30}, QStringLiteral("--- QSOs/h")},
      {60, {}, QStringLiteral("--- QSOs/h")},
      // One contact at 30 s: one per minute at 60 s, one per two minutes at 120 s.
      {60, {30}, QStringLiteral("60.0 QSOs/h")},
      {120, {30}, QStringLiteral("30.0 QSOs/h")},
      {7, {1, 2, 3}, QStringLiteral("1542.9 QSOs/h")},
      // Six contacts from 100 to 400 s: five intervals in 300 s, whatever the elapsed time.
      {400, {100, 160, 220, 280, 340, 400}, QStringLiteral("60.0 QSOs/h")},
      {5000, {100, 160, 220, 280, 340, 400}, QStringLiteral("60.0 QSOs/h")},
      // Only the latest six count.
      {5000, {0, 100, 160, 220, 280, 340, 400}, QStringLiteral("60.0 QSOs/h")},
      // Six contacts in one second give no span: the shown rate stays.
      {50, {42, 42, 42, 42, 42, 42}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qsoRateText(c.elapsed, c.times), c.text) << c.elapsed << " " << c.times.size();
  }
}

}  // namespace
}  // namespace voxpile
