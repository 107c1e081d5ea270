// TrainingRunReview: the summary of one finished session, shown at once and kept in the history.
//
// JSON form (keys in this order, the metadata flattened in): runId, contestId, contestName, modeId,
// difficultyId, questionSeed, audioSeed, appVersion, startedAt, endedAt, qsoCount, correctCount,
// callsignErrors, exchangeErrors, score, duplicateCount, endReason. Instants are ISO 8601 UTC texts
// with milliseconds ("2024-05-01T12:00:00.000Z").
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <chrono>

#include "db/table_rows.h"
#include "training/training_run_metadata.h"

namespace voxpile {

class TrainingRunReview {
 public:
  // Why a session ended.
  static constexpr QStringView kEndStopped = u"stopped";
  static constexpr QStringView kEndDurationElapsed = u"duration_elapsed";
  static constexpr QStringView kEndReplayCompleted = u"replay_completed";
  static constexpr QStringView kEndCallsignPoolExhausted = u"callsign_pool_exhausted";
  // Cut short (a kill, a power cut, the display gone): reviewed at the next start from what was
  // stored.
  static constexpr QStringView kEndInterrupted = u"interrupted";

  struct Fields {
    TrainingRunMetadata metadata;
    QDateTime endedAt;          // kept in UTC
    qint64 qsoCount = 0;        // unique QSOs
    qint64 correctCount = 0;    // unique QSOs with callsign and exchange right
    qint64 callsignErrors = 0;  // unique QSOs with a wrong callsign
    qint64 exchangeErrors = 0;  // unique QSOs with a wrong exchange
    qint64 score = 0;
    qint64 duplicateCount = 0;  // logged QSOs minus unique QSOs
    QString endReason;

    bool operator==(const Fields&) const = default;
  };

  TrainingRunReview() = default;
  explicit TrainingRunReview(Fields fields);

  // The review of a run from all its logged rows (duplicates included) and its contest score,
  // ended now.
  static TrainingRunReview fromQsos(const QString& endReason, const TrainingRunMetadata& metadata,
                                    const QList<QsoTableData>& qsos, qint64 score);

  // The members in the documented order are only kept by encode(); a QJsonObject sorts its keys.
  QJsonObject toJson() const;
  // The compact JSON text with the keys in order.
  QString encode() const;
  // Strict: throws RecordDecodeError on anything encode() would not have written, except that a
  // review from before the two seeds existed holds only "seed" (used for both), and appVersion,
  // duplicateCount and endReason may be absent ("", 0, "stopped").
  static TrainingRunReview decode(const QString& text);

  const TrainingRunMetadata& metadata() const { return fields_.metadata; }
  const QDateTime& endedAt() const { return fields_.endedAt; }
  qint64 qsoCount() const { return fields_.qsoCount; }
  qint64 correctCount() const { return fields_.correctCount; }
  qint64 callsignErrors() const { return fields_.callsignErrors; }
  qint64 exchangeErrors() const { return fields_.exchangeErrors; }
  qint64 score() const { return fields_.score; }
  qint64 duplicateCount() const { return fields_.duplicateCount; }
  const QString& endReason() const { return fields_.endReason; }
  const Fields& fields() const { return fields_; }

  // endedAt minus the metadata's startedAt.
  std::chrono::milliseconds duration() const;
  // QSOs per hour over the duration in whole seconds; 0 when that is under one second.
  double qsosPerHour() const;

  bool operator==(const TrainingRunReview&) const = default;

 private:
  Fields fields_;
};

}  // namespace voxpile
