/*
 * Splits seconds into zero-padded fields: 3661 gives 1 hour, 61 % 60 = 1 minute and 1 second,
 * "01:01:01".
 */
#include "common/time_format.h"

namespace voxpile {

QString formatDuration(qint64 seconds) {
  const qint64 s = qMax<qint64>(0, seconds);
  const auto two = [](qint64 value) { return QString::number(value).rightJustified(2, u'0'); };
  return two(s / 3600) + u':' + two(s / 60 % 60) + u':' + two(s % 60);
}

}  // namespace voxpile
