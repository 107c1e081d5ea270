/*
 * Turns the latest contact times into the rate text, counting contacts over the elapsed time until
 * the window is full and intervals inside the window from then on.
 */
#include "training/qso_rate.h"

namespace voxpile {

std::optional<QString> qsoRateText(qint64 elapsedSeconds, const QList<qint64>& recentTimes) {
  if (elapsedSeconds <= 0 || recentTimes.isEmpty()) return kNoQsoRate.toString();
  const QList<qint64> window =
      recentTimes.mid(qMax<qsizetype>(0, recentTimes.size() - kQsoRateWindow));
  qint64 span = elapsedSeconds;
  qsizetype count = window.size();
  if (window.size() >= kQsoRateWindow) {
    span = window.last() - window.first();
    // Six contacts bound five intervals: times 0, 60 and so on to 300 give 5 / 300 * 3600, shown
    // as 60.0.
    count = window.size() - 1;
  }
  if (span < 1) return std::nullopt;
  const double rate = static_cast<double>(count) / static_cast<double>(span) * 3600.0;
  return QString::number(rate, 'f', 1) + QStringLiteral(" QSOs/h");
}

}  // namespace voxpile
