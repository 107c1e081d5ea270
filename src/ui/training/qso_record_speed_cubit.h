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

// State: the rate text, "--- QSOs/h" until a rate can be computed. Recomputed at every tick of the
// session clock from the times of the latest unique contacts: with six or more, the latest six
// (five intervals); with fewer, all of them over the elapsed time. It keeps its last value between
// sessions.
class QsoRecordSpeedCubit : public QObject {
  Q_OBJECT

 public:
  static constexpr QStringView kNoRate = u"--- QSOs/h";

  explicit QsoRecordSpeedCubit(ContestManager& manager, QObject* parent = nullptr);

  const QString& state() const { return text_; }

  // The rate text for `recentTimes` (session seconds of the latest unique contacts, oldest first,
  // at most six used) at `elapsedSeconds`; none when the text is to stay as it is.
  static std::optional<QString> rateText(qint64 elapsedSeconds, const QList<qint64>& recentTimes);

 signals:
  void changed(const QString& text);

 private:
  QCoro::Task<void> updateQsoSpeed(qint64 elapsedSeconds);
  void emitState(const QString& text);

  ContestManager& manager_;
  QString text_ = kNoRate.toString();
  // Answers of the database arrive in order; a late answer of an earlier tick is dropped anyway.
  quint64 requested_ = 0;
  quint64 applied_ = 0;
};

}  // namespace voxpile
