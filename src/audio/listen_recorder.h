// Keeps what a session's mixer plays, so that every contact can be heard again exactly as it
// sounded: the mixer's recorded states (where each change took effect, to the frame), every clip
// it was given, and for each station's transmission who sent it and the frame it started at.
// They become rows of the session's event log, taken as the session runs.
//
// Event types and payloads (JSON):
//   "listen_states"  {"states": text}  the mixer's states in frame order (encodeMixerStates)
//   "listen_clip"    {"sound": n, "pcm": text}  a clip as the mixer got it (encodeClip), or
//                    {"sound": n, "same": n, "at": ms}  the same clip as an earlier sound, whose
//                    row's elapsedMs is `at`
//   "listen_bed"     the same for the looping noise bed, which plays through the whole session
//   "listen_station" {"sound": n, "callers": [call, ...], "frame": n, "frames": n, "rate": n}
//                    a transmission heard from the band: its first frame and its length
//   "listen_end"     {"frame": n, "rate": n, "complete": bool}  nothing is known past the frame
// elapsedMs of each row is the frame it concerns, counted from the start of the recording, in
// milliseconds.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "audio/mixer.h"
#include "db/table_rows.h"

namespace voxpile {

class ListenRecorder {
 public:
  static constexpr QStringView kStatesType = u"listen_states";
  static constexpr QStringView kClipType = u"listen_clip";
  static constexpr QStringView kBedType = u"listen_bed";
  static constexpr QStringView kStationType = u"listen_station";
  static constexpr QStringView kEndType = u"listen_end";

  // Every event type of the recording.
  static QStringList eventTypes() {
    return {kStatesType.toString(), kClipType.toString(), kBedType.toString(),
            kStationType.toString(), kEndType.toString()};
  }

  // The mixer must outlive the recorder.
  explicit ListenRecorder(Mixer& mixer) : mixer_(mixer) {}

  // Starts a recording afresh.
  void start();
  bool isRecording() const { return recording_; }
  // The next clip given to the mixer is a transmission of these stations.
  void noteCallers(const QStringList& callers) { callers_ = callers; }
  // A clip the mixer was given as `sound`; `bed`: the noise bed.
  void noteSound(MixerSoundHandle sound, const QByteArray& pcm, bool bed = false);
  // The rows of what was recorded since the last take, for the run `runId`.
  QList<EventLogTableData> takeRows(const QString& runId);
  // Ends the recording at what has been rendered by now, before anything that follows changes
  // what is heard; the last rows, with the end.
  QList<EventLogTableData> finish(const QString& runId);

 private:
  struct Station {
    QStringList callers;
    qint64 samples = 0;
  };
  struct Clip {
    MixerSoundHandle sound = 0;
    QByteArray pcm;
    qint64 frame = 0;  // of the mixer when it was given
    bool bed = false;
  };

  qint64 elapsedMsAt(qint64 frame) const;
  EventLogTableData row(const QString& runId, QStringView type, qint64 frame,
                        const QJsonObject& payload) const;
  QList<EventLogTableData> endRows(const QString& runId, qint64 frame, bool complete);

  Mixer& mixer_;
  bool recording_ = false;
  qint64 originFrame_ = 0;
  int rate_ = 48000;
  QStringList callers_;
  QList<Clip> clips_;  // given since the last take
  QHash<MixerSoundHandle, Station> stations_;  // transmissions not yet heard starting
  QSet<quint32> voicesSeen_;
  // The clips kept so far, by a digest of their samples: the sound and its row's elapsedMs.
  QHash<QByteArray, std::pair<MixerSoundHandle, qint64>> kept_;
  qint64 lastFrame_ = 0;
};

}  // namespace voxpile
