// Hearing a contact of a past session again from what its recording left in the event log: which
// stretch of the session's sound belongs to a contact, and that stretch rendered again.
//
// A contact's stretch runs from the first to the end of the last of the transmissions in a row
// that its station took part in (its calls in a pile-up, its repeats, its exchange), the last of
// them begun before the contact was logged; plus a short tail, and never past the recording's
// end.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/table_rows.h"

namespace voxpile {

class AppDatabase;

// A stretch of a session's sound, in the frames of its output.
struct ListenWindow {
  qint64 fromFrame = 0;
  qint64 toFrame = 0;
  int rate = 0;
  // The session time of the stretch, roughly, in milliseconds: where its rows are found.
  qint64 fromMs = 0;
  qint64 toMs = 0;

  qint64 frames() const { return toFrame - fromFrame; }
  bool operator==(const ListenWindow&) const = default;
};

// The transmissions of one recorded session heard from the band.
class ListenIndex {
 public:
  // A stretch runs on this long past the last frame of its last transmission.
  static constexpr qint64 kTailMs = 250;

  // From the "listen_station" and "listen_end" rows of a run (others are passed over); rows
  // that cannot be read are passed over too.
  static ListenIndex fromRows(const QList<EventLogTableData>& rows);

  // True when the session was recorded at all.
  bool isEmpty() const { return stations_.isEmpty(); }
  bool operator==(const ListenIndex&) const = default;
  // The stretch of the contact with `callsign`, logged `loggedAtSeconds` into the session; none
  // when no transmission of that station was recorded before it, or its stretch is not wholly
  // recorded.
  std::optional<ListenWindow> windowFor(const QString& callsign, qint64 loggedAtSeconds) const;

 private:
  struct Station {
    QStringList callers;
    qint64 frame = 0;
    qint64 frames = 0;
    int rate = 0;
    qint64 elapsedMs = 0;

    bool operator==(const Station&) const = default;
  };
  QList<Station> stations_;
  qint64 endFrame_ = -1;
};

// Reads the index of run `runId` from the database.
QCoro::Task<ListenIndex> loadListenIndex(AppDatabase& database, QString runId);

// Renders `window` (mono floats at its rate) from the rows of its run: its states and clips.
// Throws MixerReplayError or MixerRecordingError when they do not hold all it needs.
std::vector<float> renderListenWindow(const QList<EventLogTableData>& rows,
                                      const ListenWindow& window);

// Reads from the database what `window` of run `runId` needs and renders it (off the event
// loop). Throws as renderListenWindow, or DatabaseError.
QCoro::Task<std::vector<float>> loadListenWindow(AppDatabase& database, QString runId,
                                                 ListenWindow window);

}  // namespace voxpile
