/*
 * Recomputes the rate text at each tick of the contest timer, reading recent contact times in a
 * coroutine. Every request takes a rising ticket number, which keeps an older answer from
 * replacing a newer one. Listeners hear of a text only when it differs from the last.
 */
#include "ui/training/qso_record_speed_cubit.h"

#include <QPointer>

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_timer.h"
#include "logging/app_logger.h"
#include "training/qso_rate.h"

namespace voxpile {

QsoRecordSpeedCubit::QsoRecordSpeedCubit(ContestManager& manager, QObject* parent)
    : QObject(parent), manager_(manager), text_(kNoQsoRate.toString()) {
  connect(&manager_.contestTimer(), &ContestTimer::elapseTime, this, [this](qint64 seconds) {
    fireAndForget(updateQsoSpeed(seconds), QStringLiteral("ui.qsoRate"));
  });
}

QCoro::Task<void> QsoRecordSpeedCubit::updateQsoSpeed(qint64 elapsedSeconds) {
  const quint64 ticket = ++requested_;
  if (elapsedSeconds <= 0) {
    // If this is ticket 6, a late answer to ticket 5 is dropped below, since 5 is less than 6.
    applied_ = ticket;
    emitState(kNoQsoRate.toString());
    co_return;
  }
  // The cubit may be destroyed while the query is awaited, so this guard is tested before any
  // member is used again.
  const QPointer<QsoRecordSpeedCubit> self(this);
  QCoro::Task<QList<qint64>> query = manager_.recentCurrentRunQsoTimes();
  QList<qint64> times;
  std::optional<QString> failure;
  try {
    times = co_await std::move(query);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  if (failure) {
    // Asked again every second: one line for the whole spell, not one a second.
    if (!readFailing_) {
      log().warn(u"The QSO rate cannot be read from the log; it keeps its last value", u"ui", {},
                 *failure);
    }
    readFailing_ = true;
    co_return;
  }
  readFailing_ = false;
  if (ticket < applied_) co_return;
  applied_ = ticket;
  // Without a computed text the last one stays on display.
  if (const std::optional<QString> text = qsoRateText(elapsedSeconds, times)) emitState(*text);
}

void QsoRecordSpeedCubit::emitState(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit changed(text_);
}

}  // namespace voxpile
