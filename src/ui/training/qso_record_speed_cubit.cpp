#include "ui/training/qso_record_speed_cubit.h"

#include <QPointer>

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_timer.h"

namespace voxpile {

namespace {

constexpr qsizetype kRateWindow = 6;

}  // namespace

QsoRecordSpeedCubit::QsoRecordSpeedCubit(ContestManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {
  connect(&manager_.contestTimer(), &ContestTimer::elapseTime, this, [this](qint64 seconds) {
    fireAndForget(updateQsoSpeed(seconds), QStringLiteral("ui.qsoRate"));
  });
}

std::optional<QString> QsoRecordSpeedCubit::rateText(qint64 elapsedSeconds,
                                                     const QList<qint64>& recentTimes) {
  if (elapsedSeconds <= 0 || recentTimes.isEmpty()) return kNoRate.toString();
  const QList<qint64> window = recentTimes.mid(qMax<qsizetype>(0, recentTimes.size() - kRateWindow));
  qint64 span = elapsedSeconds;
  qsizetype count = window.size();
  if (window.size() >= kRateWindow) {
    span = window.last() - window.first();
    count = window.size() - 1;
  }
  if (span < 1) return std::nullopt;
  const double rate = static_cast<double>(count) / static_cast<double>(span) * 3600.0;
  return QString::number(rate, 'f', 1) + QStringLiteral(" QSOs/h");
}

QCoro::Task<void> QsoRecordSpeedCubit::updateQsoSpeed(qint64 elapsedSeconds) {
  const quint64 ticket = ++requested_;
  if (elapsedSeconds <= 0) {
    applied_ = ticket;
    emitState(kNoRate.toString());
    co_return;
  }
  const QPointer<QsoRecordSpeedCubit> self(this);
  QCoro::Task<QList<qint64>> query = manager_.recentCurrentRunQsoTimes();
  const QList<qint64> times = co_await std::move(query);
  if (!self || ticket < applied_) co_return;
  applied_ = ticket;
  if (const std::optional<QString> text = rateText(elapsedSeconds, times)) emitState(*text);
}

void QsoRecordSpeedCubit::emitState(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit changed(text_);
}

}  // namespace voxpile
