/*
 * Logs numbered start-up steps: begin returns a label, which the caller hands back with its own
 * running stopwatch to succeeded or failed, so both lines of a step carry the same number.
 */
#include "logging/boot_trace.h"

#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"boot";

LogFields durationField(const QElapsedTimer& stopwatch) {
  return {{QStringLiteral("durMs"), qint64(stopwatch.elapsed())}};
}

}  // namespace

BootTrace& BootTrace::instance() {
  static BootTrace trace;
  return trace;
}

QString BootTrace::begin(const QString& name) {
  ++counter_;
  // With counter_ at 3, the name "db" gives "BOOT 03 db"; numbers above 99 are not cut.
  const QString label = QStringLiteral("BOOT ") +
                        QString::number(counter_).rightJustified(2, QLatin1Char('0')) +
                        QLatin1Char(' ') + name;
  log().info(label + QStringLiteral(" start"), kCategory);
  return label;
}

void BootTrace::succeeded(const QString& label, const QElapsedTimer& stopwatch) {
  log().info(label + QStringLiteral(" ok"), kCategory, durationField(stopwatch));
}

void BootTrace::failed(const QString& label, const QElapsedTimer& stopwatch,
                       std::exception_ptr error) {
  const ErrorInfo info = describeException(error);
  // Error level also makes a file-backed logger dump its recent lines, so the earlier steps follow
  // the failure.
  log().error(label + QStringLiteral(" failed"), kCategory, durationField(stopwatch), info.text,
              info.stackTrace);
}

}  // namespace voxpile
