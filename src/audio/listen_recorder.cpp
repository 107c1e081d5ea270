#include "audio/listen_recorder.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "audio/mixer_recording.h"

using namespace Qt::Literals::StringLiterals;

namespace voxpile {

void ListenRecorder::start() {
  clips_.clear();
  stations_.clear();
  voicesSeen_.clear();
  kept_.clear();
  callers_.clear();
  originFrame_ = mixer_.renderedFrames();
  lastFrame_ = originFrame_;
  mixer_.takeRecorded();  // anything left from before
  mixer_.startRecording();
  recording_ = true;
}

void ListenRecorder::noteSound(MixerSoundHandle sound, const QByteArray& pcm, bool bed) {
  if (!recording_) return;
  clips_.append(Clip{sound, pcm, mixer_.renderedFrames(), bed});
  if (!callers_.isEmpty()) stations_.insert(sound, Station{callers_, pcm.size() / 2});
  callers_.clear();
}

qint64 ListenRecorder::elapsedMsAt(qint64 frame) const {
  return std::max<qint64>(0, frame - originFrame_) * 1000 / rate_;
}

EventLogTableData ListenRecorder::row(const QString& runId, QStringView type, qint64 frame,
                                      const QJsonObject& payload) const {
  EventLogTableData row;
  row.runId = runId;
  row.elapsedMs = elapsedMsAt(frame);
  row.eventType = type.toString();
  row.payload = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
  return row;
}

QList<EventLogTableData> ListenRecorder::takeRows(const QString& runId) {
  QList<EventLogTableData> rows;
  if (!recording_) return rows;
  bool lost = false;
  std::vector<MixerSnapshot> states = mixer_.takeRecorded(&lost);
  if (!states.empty()) rate_ = states.front().sampleRate;

  for (std::size_t i = 0; i < states.size(); ++i) {
    MixerSnapshot& state = states[i];
    bool heardStarts = i == 0 && voicesSeen_.isEmpty();
    for (int v = 0; v < state.count; ++v) {
      const MixerVoice& voice = state.voices[static_cast<std::size_t>(v)].voice;
      if (voicesSeen_.contains(voice.handle)) continue;
      voicesSeen_.insert(voice.handle);
      if (voice.bus == MixerBus::Receiver) heardStarts = true;
      const auto station = stations_.constFind(voice.sound);
      if (station == stations_.constEnd()) continue;
      const qint64 frames = (station->samples * state.sampleRate + kMixerClipRate - 1) / kMixerClipRate;
      rows.append(row(runId, kStationType, state.frame,
                      {{u"sound"_s, qint64(voice.sound)},
                       {u"callers"_s, QJsonArray::fromStringList(station->callers)},
                       {u"frame"_s, state.frame},
                       {u"frames"_s, frames},
                       {u"rate"_s, state.sampleRate}}));
      stations_.erase(station);
    }
    // Something starts to be heard from the band here, so hearing it again starts here: the
    // receiver's filter state is kept for it. Elsewhere the filter runs on from the last one kept.
    if (!heardStarts) state.receiverFilter.reset();
    lastFrame_ = state.frame;
  }
  // Clips first: a state refers to clips given before it.
  QList<EventLogTableData> clipRows;
  for (const Clip& clip : std::as_const(clips_)) {
    // The operator's own transmissions come back word for word: each is kept once.
    const QByteArray digest = QCryptographicHash::hash(clip.pcm, QCryptographicHash::Sha256);
    const auto earlier = kept_.constFind(digest);
    if (earlier != kept_.constEnd() && !clip.bed) {
      clipRows.append(row(runId, kClipType, clip.frame,
                          {{u"sound"_s, qint64(clip.sound)},
                           {u"same"_s, qint64(earlier->first)},
                           {u"at"_s, earlier->second}}));
      continue;
    }
    clipRows.append(row(runId, clip.bed ? kBedType : kClipType, clip.frame,
                        {{u"sound"_s, qint64(clip.sound)}, {u"pcm"_s, encodeClip(clip.pcm)}}));
    if (!clip.bed) kept_.insert(digest, {clip.sound, clipRows.last().elapsedMs});
  }
  clips_.clear();
  if (!states.empty()) {
    clipRows.append(row(runId, kStatesType, states.front().frame,
                        {{u"states"_s, encodeMixerStates(states)}}));
  }
  clipRows.append(rows);
  if (lost) {
    // A state did not fit the ring: past the last one taken nothing is certain.
    clipRows.append(endRows(runId, lastFrame_, false));
  }
  return clipRows;
}

QList<EventLogTableData> ListenRecorder::endRows(const QString& runId, qint64 frame, bool complete) {
  mixer_.stopRecording();
  recording_ = false;
  return {row(runId, kEndType, frame,
              {{u"frame"_s, frame}, {u"rate"_s, rate_}, {u"complete"_s, complete}})};
}

QList<EventLogTableData> ListenRecorder::finish(const QString& runId) {
  if (!recording_) return {};
  // Taken first: a change made after this moment takes effect at a later frame.
  const qint64 end = mixer_.renderedFrames();
  QList<EventLogTableData> rows = takeRows(runId);
  if (recording_) rows.append(endRows(runId, end, true));
  return rows;
}

}  // namespace voxpile
