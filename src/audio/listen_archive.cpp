/*
 * A contact is first mapped to a window, then the window is rendered from event log rows. The
 * index built from station and end rows yields a window in two units: frames, which the render
 * uses, and session milliseconds, which the database queries use. Loading gathers the bed, the
 * states and clips around the window, and the first copies of repeated clips from further back,
 * then passes all the rows to a worker thread, where a MixerReplay turns them into samples.
 */
#include "audio/listen_archive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <limits>

#include "audio/listen_recorder.h"
#include "audio/mixer_recording.h"
#include "audio/mixer_replay.h"
#include "common/worker_pool.h"
#include "db/app_database.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Clips that may still play where a stretch starts were given at most this long before it (the
// bed, which loops through the session, has its own rows).
constexpr qint64 kClipLeadMs = 120'000;

// A payload that does not parse gives an empty object, so lookups in it fall back to their
// defaults.
QJsonObject objectOf(const QString& payload) {
  return QJsonDocument::fromJson(payload.toUtf8()).object();
}

}  // namespace

ListenIndex ListenIndex::fromRows(const QList<EventLogTableData>& rows) {
  ListenIndex index;
  for (const EventLogTableData& row : rows) {
    if (row.eventType == ListenRecorder::kStationType) {
      const QJsonObject json = objectOf(row.payload);
      Station station;
      for (const QJsonValue& caller : json.value(u"callers"_s).toArray()) {
        station.callers.append(caller.toString());
      }
      // Frame 0 is valid, so -1 stands for a missing field and fails the test below. That test
      // also rejects a rate of 0, by which windowFor divides.
      station.frame = json.value(u"frame"_s).toInteger(-1);
      station.frames = json.value(u"frames"_s).toInteger(-1);
      station.rate = json.value(u"rate"_s).toInt();
      station.elapsedMs = row.elapsedMs;
      if (station.callers.isEmpty() || station.frame < 0 || station.frames < 0 ||
          station.rate <= 0) {
        continue;
      }
      index.stations_.append(station);
    } else if (row.eventType == ListenRecorder::kEndType) {
      const qint64 frame = objectOf(row.payload).value(u"frame"_s).toInteger(-1);
      if (frame >= 0) index.endFrame_ = frame;
    }
  }
  // windowFor treats neighbours in this list as transmissions in a row and stops at the first one
  // too late, so the order must follow the session.
  std::stable_sort(index.stations_.begin(), index.stations_.end(),
                   [](const Station& a, const Station& b) { return a.frame < b.frame; });
  return index;
}

std::optional<ListenWindow> ListenIndex::windowFor(const QString& callsign,
                                                   qint64 loggedAtSeconds) const {
  // The contact's time counts whole seconds: it was logged before the next one began.
  const qint64 loggedBeforeMs = (loggedAtSeconds + 1) * 1000;
  qsizetype last = -1;
  // A contact logged at second 12 admits transmissions that began up to 12999 ms. The scan keeps
  // the latest match, so an earlier contact with the same station is not picked.
  for (qsizetype i = 0; i < stations_.size() && stations_[i].elapsedMs < loggedBeforeMs; ++i) {
    if (stations_[i].callers.contains(callsign)) last = i;
  }
  if (last < 0) return std::nullopt;
  // Goes back only while the station keeps taking part: with callers A, B, A, A and the last one
  // matched, the stretch starts at the third.
  qsizetype first = last;
  while (first > 0 && stations_[first - 1].callers.contains(callsign)) --first;

  const Station& start = stations_[first];
  ListenWindow window;
  window.rate = start.rate;
  window.fromFrame = start.frame;
  qint64 end = start.frame;
  for (qsizetype i = first; i <= last; ++i) {
    // The last transmission to begin need not be the last to end: one at frame 1000 lasting 5000
    // outlasts one at 3000 lasting 1000, and the end stays at 6000.
    end = std::max(end, stations_[i].frame + stations_[i].frames);
  }
  // The tail is converted to frames: 250 ms at a rate of 48000 is 12000 frames.
  window.toFrame = end + kTailMs * window.rate / 1000;
  // Past the recording's end nothing is known; without an end (the session was cut short) only
  // up to the start of a later transmission.
  const qint64 known = endFrame_ >= 0                   ? endFrame_
                       : last + 1 < stations_.size() ? stations_.last().frame
                                                       : -1;
  // When nothing is known, -1 puts the end before the start, and the next test returns no window.
  window.toFrame = std::min(window.toFrame, known);
  if (window.toFrame <= window.fromFrame) return std::nullopt;
  window.fromMs = start.elapsedMs;
  // Frames back to milliseconds: 60000 frames at a rate of 48000 add 1250 ms to the start.
  window.toMs = start.elapsedMs + (window.toFrame - window.fromFrame) * 1000 / window.rate;
  return window;
}

QCoro::Task<ListenIndex> loadListenIndex(AppDatabase& database, QString runId) {
  QCoro::Task<QList<EventLogTableData>> reading = database.eventsOfRun(
      runId, {ListenRecorder::kStationType.toString(), ListenRecorder::kEndType.toString()}, 0,
      std::numeric_limits<qint64>::max());
  const QList<EventLogTableData> rows = co_await std::move(reading);
  co_return ListenIndex::fromRows(rows);
}

std::vector<float> renderListenWindow(const QList<EventLogTableData>& rows,
                                      const ListenWindow& window) {
  MixerReplay replay;
  std::vector<MixerSnapshot> states;
  // Repeats wait until all rows are read, because loadListenWindow appends the first copies after
  // the rows that refer to them.
  QList<std::pair<MixerSoundHandle, MixerSoundHandle>> repeats;
  for (const EventLogTableData& row : rows) {
    const bool clip = row.eventType == ListenRecorder::kClipType ||
                      row.eventType == ListenRecorder::kBedType;
    if (!clip && row.eventType != ListenRecorder::kStatesType) continue;
    const QJsonObject json = objectOf(row.payload);
    if (clip) {
      const auto sound = static_cast<MixerSoundHandle>(json.value(u"sound"_s).toInteger());
      if (json.contains(u"same"_s)) {
        repeats.append({sound, static_cast<MixerSoundHandle>(json.value(u"same"_s).toInteger())});
      } else if (!replay.hasSound(sound)) {
        replay.addSound(sound, decodeClip(json.value(u"pcm"_s).toString()));
      }
      continue;
    }
    std::vector<MixerSnapshot> batch = decodeMixerStates(json.value(u"states"_s).toString());
    states.insert(states.end(), std::make_move_iterator(batch.begin()),
                  std::make_move_iterator(batch.end()));
  }
  // A repeat whose first clip was not read is missing, which the render then says.
  for (const auto& [sound, earlier] : repeats) replay.addSameSound(sound, earlier);
  // States come from several rows joined in the order given, so they are put in frame order for
  // the render.
  std::stable_sort(states.begin(), states.end(),
                   [](const MixerSnapshot& a, const MixerSnapshot& b) { return a.frame < b.frame; });
  return replay.render(states, window.fromFrame, window.toFrame);
}

QCoro::Task<std::vector<float>> loadListenWindow(AppDatabase& database, QString runId,
                                                 ListenWindow window) {
  constexpr qint64 kAll = std::numeric_limits<qint64>::max();
  QCoro::Task<QList<EventLogTableData>> readingBed =
      database.eventsOfRun(runId, {ListenRecorder::kBedType.toString()}, 0, kAll);
  QList<EventLogTableData> rows = co_await std::move(readingBed);
  // A window from 300000 to 310000 ms reads from 180000 to 311000. A states row carries the time
  // of its first state, so the lead also brings in a batch that began before the window.
  QCoro::Task<QList<EventLogTableData>> reading = database.eventsOfRun(
      runId, {ListenRecorder::kStatesType.toString(), ListenRecorder::kClipType.toString()},
      std::max<qint64>(0, window.fromMs - kClipLeadMs), window.toMs + 1000);
  rows.append(co_await std::move(reading));
  // Repeated clips point to where they were first kept, which may be long before.
  QSet<qint64> earlierAt;
  QSet<qint64> read;
  for (const EventLogTableData& row : std::as_const(rows)) {
    if (row.eventType != ListenRecorder::kClipType) continue;
    const QJsonObject json = objectOf(row.payload);
    if (!json.contains(u"same"_s)) {
      read.insert(json.value(u"sound"_s).toInteger());
    } else {
      // A set, so that several repeats of one clip cost a single query.
      earlierAt.insert(json.value(u"at"_s).toInteger());
    }
  }
  for (const qint64 at : std::as_const(earlierAt)) {
    // These bounds must stay the same as those of the query above, or a first copy could be missed
    // or read twice.
    if (at >= std::max<qint64>(0, window.fromMs - kClipLeadMs) && at <= window.toMs + 1000) continue;
    // The recorder stores in "at" the exact elapsed time of the first copy's row, so a range of
    // that one millisecond finds it.
    QCoro::Task<QList<EventLogTableData>> readingEarlier =
        database.eventsOfRun(runId, {ListenRecorder::kClipType.toString()}, at, at);
    rows.append(co_await std::move(readingEarlier));
  }
  // The job owns the rows and a copy of the window, so the worker thread shares neither with this
  // coroutine.
  QCoro::Task<std::vector<float>> rendering =
      runOnWorkerPool(*QThreadPool::globalInstance(),
                      [rows = std::move(rows), window] { return renderListenWindow(rows, window); });
  co_return co_await std::move(rendering);
}

}  // namespace voxpile
