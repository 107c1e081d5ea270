// The exported session file (".voxsession"): everything needed to replay a finished session
// exactly, and what the session claimed, so that anyone can check its score.
//
// One JSON object:
//   "format": "voxpile-session", "formatVersion": 1 or 2, "programVersion": text,
//   "exportedAt": ISO 8601,
//   "review": the session's review (contest, mode, difficulty, both seeds, start, end reason, the
//             counts and the score it claimed), as the history keeps it;
//   "station": the settings it was started with (SessionStationRecord);
//   "answers": the stations served, as the event log keeps them (TrainingRunEvent);
//   "inputs": the operator's keys, entry-field texts and the stop, at their session times
//             (OperatorInputEvent);
//   "recordings": the messages the session sent from the operator's own recordings, as the event
//                 log keeps them ("keyer" events, each recording compressed); the replay sends
//                 exactly these. Present only when there are some, in format 2;
//   "contacts": every contact it logged, in log order: {"elapsedSeconds", "stationCallsign",
//               "call", "callCorrect", "exchange", "exchangeCorrect"};
//   "digest": the SHA-256, in hex, of the object's other members written compactly with their keys
//             sorted, so that an edit anywhere shows, even one that leaves the outcome unchanged.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <stdexcept>

#include "db/table_rows.h"
#include "training/operator_input_event.h"
#include "training/session_station_record.h"
#include "training/training_run_event.h"
#include "training/training_run_review.h"

namespace voxpile {

// Why a session file cannot be read.
class SessionFileError : public std::runtime_error {
 public:
  enum class Kind {
    Unreadable,    // empty, cut short, not JSON, not a session file, or a member malformed
    NewerVersion,  // written in a format version this program does not know
  };
  SessionFileError(Kind kind, const QString& message)
      : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
  Kind kind() const { return kind_; }
  const QString& message() const { return message_; }

 private:
  Kind kind_;
  QString message_;
};

struct SessionFile {
  static constexpr QStringView kFormat = u"voxpile-session";
  // Format 2 adds the recordings to format 1. A file is written in the oldest format that holds
  // it: one without recordings reads in older versions too, one with them is refused there rather
  // than replayed without them.
  static constexpr int kFormatVersion = 2;  // the newest this program reads
  static constexpr int kFormatVersionWithoutRecordings = 1;
  static constexpr QStringView kExtension = u".voxsession";

  QString programVersion;
  QDateTime exportedAt;
  TrainingRunReview review;
  SessionStationRecord station;
  QList<TrainingRunEvent> answers;
  QList<OperatorInputEvent> inputs;
  // "keyer" events, in the order they were sent.
  QList<TrainingRunEvent> recordings;
  // Only the fields a contact is judged by are kept: id and run id are left empty.
  QList<QsoTableData> contacts;

  // The file's bytes, digest included.
  QByteArray encode() const;

  struct Read;
  // Reads a file's bytes; throws SessionFileError when they cannot be read.
  static Read decode(const QByteArray& bytes);
};

struct SessionFile::Read {
  SessionFile file;
  // False when the content no longer matches the digest written at export (or has none).
  bool digestMatches = false;
};

// The same contact, as far as a log is judged: time, station, both calls and both exchanges.
bool sameContact(const QsoTableData& a, const QsoTableData& b);

}  // namespace voxpile
