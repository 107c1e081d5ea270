// The QSO rate of the current session, in contacts per hour, as the rate display shows it.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace voxpile {

class ContestManager;

// State: the rate text (qsoRateText), "--- QSOs/h" until a rate can be computed, recomputed at
// every tick of the session clock from the times of the session's latest unique contacts. It keeps
// its last value between sessions, and also while the log cannot be read: that is logged once, at
// the first failure after a success, never handed to the crash handling.
class QsoRecordSpeedCubit : public QObject {
  Q_OBJECT

 public:
  explicit QsoRecordSpeedCubit(ContestManager& manager, QObject* parent = nullptr);

  const QString& state() const { return text_; }

 signals:
  void changed(const QString& text);

 private:
  QCoro::Task<void> updateQsoSpeed(qint64 elapsedSeconds);
  void emitState(const QString& text);

  ContestManager& manager_;
  QString text_;
  // Answers of the database arrive in order; a late answer of an earlier tick is dropped anyway.
  quint64 requested_ = 0;
  quint64 applied_ = 0;
  bool readFailing_ = false;
};

}  // namespace voxpile
