/*
 * Turns each arrival in a contact state into clips queued on the audio player. The state picks
 * either a play type, which is translated into voice pieces, or the pieces themselves; these are
 * loaded asynchronously and then queued as the operator's own audio or as a station's. The
 * operator's transmissions take a separate path that can use recorded messages and reports them.
 * Because loading suspends the coroutine, the shared stop flag is read again after it, just before
 * queueing. Transmissions that must follow one another are awaited in turn, which keeps their
 * order in the player.
 */
#include "contest_run/contest_state_audio.h"

#include <QList>
#include <type_traits>

#include "audio/audio_loader.h"
#include "contest_type/contest_type.h"
#include "dxcc/dxcc_manager.h"
#include "settings/app_settings.h"

namespace voxpile {

namespace {

const QString kMyVoice = kOperatorVoice.toString();
// The operator's own transmissions cut off whatever plays.
constexpr AddAudioOptions kMyTransmission{.isMyAudio = true, .isResetCurrentStream = true};

}  // namespace

// The flag is kept by reference, so a stop that happens while a clip is loading is seen when the
// coroutine resumes. It must therefore outlive this object and the coroutines it has started.
ContestStateAudio::ContestStateAudio(const ContestDataManager& data,
                                     std::shared_ptr<const ContestType> contestType,
                                     QString stationCallsign, const bool& stopped)
    : data_(data),
      contestType_(std::move(contestType)),
      stationCallsign_(std::move(stationCallsign)),
      stopped_(stopped) {}

// State and event are taken as shared pointers by value: the coroutine frame keeps them alive
// across suspensions, and the reference to the state's callsign below stays valid with them.
QCoro::Task<void> ContestStateAudio::playAudioByStateChange(
    std::shared_ptr<const SingleCallRunState> state,
    std::shared_ptr<const SingleCallRunEvent> event, bool spoken) {
  // Everything the other station says comes in the accent of the state's own station.
  const QString& station = state->call;
  const int dxcc = data_.dxccManager().findCallsignDxccId(station);
  const QString accent = obtainAccentByDxccId(dxcc);

  // The visitors are plain functions that return a task, not coroutines. What the task needs is
  // passed by value into its own frame, so it does not depend on the visitors, which are gone by
  // the time it is awaited.
  QCoro::Task<void> playing = visitState(
      *state,
      [&](const WaitingSubmitCall& calling) {
        return playAudioByPlayType(calling.audioPlayType, station, dxcc, false);
      },
      [&](const HeRepeatCorrectCallAnswer& repeating) {
        return playPieces({VoicePiece::spelled(accent, repeating.call)}, {}, station);
      },
      [&](const HeAskForExchange& asking) {
        QList<VoicePiece> pieces;
        // With the operator's callsign K1ABC, the first request is just NR.wav, while a retry
        // spells K1ABC and then plays NR.wav.
        if (asking.isRetry) pieces << VoicePiece::spelled(accent, stationCallsign_);
        pieces << VoicePiece::phrase(accent, QStringLiteral("NR.wav"));
        return playPieces(std::move(pieces), {}, station);
      },
      [&](const ReportMyExchange& report) {
        // NoPlay yields no pieces, so a spoken report ends without loading or queueing a clip.
        return playAudioByPlayType(spoken ? AudioPlayType{NoPlay{}} : report.audioPlayType,
                                   station, dxcc, true);
      },
      [&](const WaitingSubmitMyExchange& waiting) {
        // Only an arrival by SubmitCallAndHisExchange cuts off what is playing; by any other event
        // the audio is queued without a reset.
        return playAudioByPlayType(waiting.audioPlayType, station, dxcc,
                                   isEvent<SubmitCallAndHisExchange>(event));
      },
      [&](const QsoEnd& end) {
        // Said into the microphone: nothing of the operator's is played.
        if (spoken) return playMine({}, kMyTransmission);
        // A contact with a corrected callsign sends that callsign and then TU as one clip. The
        // callsign part names no keyer message; the TU part is marked as Tu.
        QList<TransmissionPart> parts;
        if (end.correctedCall) {
          parts.append({std::nullopt, {VoicePiece::spelled(kMyVoice, *end.correctedCall)}, {}});
        }
        parts.append({KeyerMessage::Tu, {VoicePiece::phrase(kMyVoice, QStringLiteral("TU_QRZ.wav"))}, {}});
        return playMine(std::move(parts), kMyTransmission);
      },
      [&](const SpListeningCq& listening) {
        // A retry repeats the call without cutting off what plays, whereas arriving by another
        // event resets the stream.
        return playAudioByPlayType(PlaySearchAndPounce{listening.call}, station, dxcc,
                                   !isEvent<Retry>(event));
      },
      [&](const SpWaitingHisExchange& waiting) {
        // The operator's callsign goes out only on the pounce itself. Other arrivals in this state
        // bring just the station's answer.
        return playPounceAnswer(waiting.exchange, station, dxcc,
                                isEvent<SpPounce>(event) && !spoken);
      },
      [&](const SpQsoEnd& end) {
        return playSearchAndPounceEnd(end.myExchange, station, dxcc, spoken);
      });
  co_await std::move(playing);
}

QCoro::Task<void> ContestStateAudio::playPounceAnswer(QString exchange, QString station, int dxcc,
                                                     bool pounced) {
  if (pounced) {
    QCoro::Task<void> pouncing = playMine(
        {{KeyerMessage::MyCall, {VoicePiece::spelled(kMyVoice, stationCallsign_)}, {}}},
        kMyTransmission);
    co_await std::move(pouncing);
  }
  // No reset here, or the answer would cut off the callsign queued just before it. The callsign in
  // the answer is the operator's, spelled in the station's accent because the audio is not marked
  // as the operator's.
  QCoro::Task<void> answering =
      playAudioByPlayType(PlayCallExchange{stationCallsign_, exchange, false}, station, dxcc, false);
  co_await std::move(answering);
}

QCoro::Task<void> ContestStateAudio::playSearchAndPounceEnd(QString myExchange, QString station,
                                                           int dxcc, bool spoken) {
  // The exchange resets the stream and is fully loaded and queued before the closing phrase is
  // requested. When the operator spoke it, only the closing phrase is queued.
  if (!spoken) {
    QCoro::Task<void> sending =
        playAudioByPlayType(PlayExchange{myExchange, true}, station, dxcc, true);
    co_await std::move(sending);
  }
  QCoro::Task<void> thanking =
      playPieces({VoicePiece::phrase(kMyVoice, QStringLiteral("TU_QRZ.wav"))}, {}, station);
  co_await std::move(thanking);
}

QCoro::Task<void> ContestStateAudio::playAudioByPlayType(AudioPlayType type, QString station,
                                                         int dxcc, bool isResetAudioStream) {
  // A pile-up is handled first because it needs a separate clip for each caller, while every other
  // type becomes one sequence of pieces.
  if (const auto* pileup = std::get_if<PlayPileup>(&type)) {
    QCoro::Task<void> playing =
        playPileup(pileup->pileupCallsigns, obtainAccentByDxccId(dxcc), isResetAudioStream);
    co_await std::move(playing);
    co_return;
  }
  // Play types without an isMyAudio member count as not the operator's, so a new type needs that
  // member if it can carry the operator's audio.
  const bool isMyAudio = std::visit(
      [](const auto& t) {
        if constexpr (requires { t.isMyAudio; }) {
          return t.isMyAudio;
        } else {
          return false;
        }
      },
      type);
  const AddAudioOptions options{.isMyAudio = isMyAudio, .isResetCurrentStream = isResetAudioStream};
  // The operator's own exchange, alone or after the other station's callsign.
  if (isMyAudio) {
    QList<TransmissionPart> parts;
    if (const auto* exchange = std::get_if<PlayExchange>(&type)) {
      parts = {myExchangePart(exchange->exchange)};
    } else if (const auto* both = std::get_if<PlayCallExchange>(&type)) {
      parts = {{std::nullopt, {VoicePiece::spelled(kMyVoice, both->call)}, {}},
               myExchangePart(both->exchange)};
    }
    // An operator's type that is neither an exchange nor a callsign with exchange leaves the parts
    // empty and falls through to the generic path below.
    if (!parts.isEmpty()) {
      QCoro::Task<void> playing = playMine(std::move(parts), options);
      co_await std::move(playing);
      co_return;
    }
  }
  QList<VoicePiece> pieces = piecesOf(type, dxcc);
  if (pieces.isEmpty()) co_return;
  QCoro::Task<void> playing = playPieces(std::move(pieces), options, station);
  co_await std::move(playing);
}

void ContestStateAudio::setKeyerRecordings(std::shared_ptr<KeyerRecordings> recordings,
                                           KeyerSentCallback sent) {
  // Each transmission copies the callback when it starts, so replacing it here does not affect one
  // that is already loading.
  recordings_ = std::move(recordings);
  keyerSent_ = std::move(sent);
}

TransmissionPart ContestStateAudio::myExchangePart(const QString& exchange) const {
  // The contest's spoken form is used for both the generated pieces and the text handed on with
  // the part, so the two cannot differ.
  const QString spoken = formatted(exchange);
  return exchangePart({VoicePiece::phrase(kMyVoice, QStringLiteral("EXCH.wav")),
                       VoicePiece::spelled(kMyVoice, spoken)},
                      spoken, exchangeHasSerialNumber(*contestType_));
}

QCoro::Task<void> ContestStateAudio::playMine(QList<TransmissionPart> parts,
                                              AddAudioOptions options) {
  // With no parts the function returns before reaching the player, so a spoken ending does not
  // reset the stream even though its options ask for it.
  if (parts.isEmpty()) co_return;
  const bool& stopped = stopped_;
  // Wraps the report so that a message finished after the stop is not reported. The wrapper holds
  // the flag by reference and its own copy of the callback.
  KeyerSentCallback sent = [&stopped, report = keyerSent_](KeyerMessage message,
                                                          const QByteArray& recording) {
    if (!stopped && report) report(message, recording);
  };
  QCoro::Task<QByteArray> loading =
      loadTransmission(data_.audioLoader(), spellingAlphabet(data_.appSettings()), recordings_,
                       std::move(sent), std::move(parts));
  const QByteArray clip = co_await std::move(loading);
  if (stopped_) co_return;
  data_.audioPlayer().addAudioData(clip, options);
}

// The order of the pieces is the order they are heard in. A station's callsign with exchange, for
// example, is the callsign, 5_9.wav and then the exchange. A type with no case here gives an empty
// list, which the caller treats as nothing to play.
QList<VoicePiece> ContestStateAudio::piecesOf(const AudioPlayType& type, int dxcc) const {
  const QString accent = obtainAccentByDxccId(dxcc);
  if (const auto* call = std::get_if<PlayCall>(&type)) {
    return {VoicePiece::spelled(accent, call->call)};
  }
  if (const auto* exchange = std::get_if<PlayExchange>(&type)) {
    const QString voice = obtainAssetDir(exchange->isMyAudio, dxcc);
    return {VoicePiece::phrase(voice, exchange->isMyAudio ? QStringLiteral("EXCH.wav")
                                                           : QStringLiteral("ROGER_YOU_ARE_59.wav")),
            VoicePiece::spelled(voice, formatted(exchange->exchange))};
  }
  if (const auto* both = std::get_if<PlayCallExchange>(&type)) {
    const QString voice = obtainAssetDir(both->isMyAudio, dxcc);
    return {VoicePiece::spelled(voice, both->call),
            VoicePiece::phrase(voice, both->isMyAudio ? QStringLiteral("EXCH.wav")
                                                      : QStringLiteral("5_9.wav")),
            VoicePiece::spelled(voice, formatted(both->exchange))};
  }
  if (const auto* cq = std::get_if<PlaySearchAndPounce>(&type)) {
    return {VoicePiece::phrase(kMyVoice, QStringLiteral("CQ.wav")),
            VoicePiece::spelled(accent, cq->call)};
  }
  return {};
}

QCoro::Task<void> ContestStateAudio::playPieces(QList<VoicePiece> pieces, AddAudioOptions options,
                                                QString station) {
  QCoro::Task<QByteArray> loading =
      loadVoiceClip(data_.audioLoader(), std::move(pieces), spellingAlphabet(data_.appSettings()));
  const QByteArray clip = co_await std::move(loading);
  if (stopped_) co_return;
  // A station's clip is queued together with its callsign, which tells the player who is speaking;
  // the operator's clip goes without one.
  if (options.isMyAudio) {
    data_.audioPlayer().addAudioData(clip, options);
  } else {
    data_.audioPlayer().addStationAudio({CallerClip{clip, station}}, options);
  }
}

QCoro::Task<void> ContestStateAudio::playPileup(QStringList callsigns, QString accent,
                                                bool isResetAudioStream) {
  const PhonicType alphabet = spellingAlphabet(data_.appSettings());
  // For callers from two countries, a band gives each its own accent by DXCC lookup, while plain
  // audio uses the contact station's accent for both.
  const bool ownAccents = data_.audioPlayer().isBand();
  // Every caller is loaded at the same time; the clips are mixed once all have arrived.
  std::vector<QCoro::Task<QByteArray>> loading;
  loading.reserve(static_cast<size_t>(callsigns.size()));
  for (const QString& callsign : callsigns) {
    const QString voice =
        ownAccents ? obtainAccentByDxccId(data_.dxccManager().findCallsignDxccId(callsign))
                   : accent;
    loading.push_back(
        loadVoiceClip(data_.audioLoader(), {VoicePiece::spelled(voice, callsign)}, alphabet));
  }
  QList<CallerClip> callers;
  // Clips are awaited in list order, whichever finishes first, so index i pairs each clip with its
  // own callsign.
  for (qsizetype i = 0; i < callsigns.size(); ++i) {
    // Awaited in a statement of its own: g++ 12 frees a temporary awaited inside a braced
    // initialiser too early.
    QByteArray clip = co_await std::move(loading[static_cast<std::size_t>(i)]);
    callers.append(CallerClip{std::move(clip), callsigns[i]});
  }
  // One check is enough here because nothing is queued until the last clip has arrived. An empty
  // pile-up leaves the current stream alone, even when a reset was asked for.
  if (callers.isEmpty() || stopped_) co_return;
  data_.audioPlayer().addStationAudio(callers, {.isResetCurrentStream = isResetAudioStream});
}

QString ContestStateAudio::formatted(const QString& exchange) const {
  return contestType_->formatExchangeForAudio(exchange);
}

}  // namespace voxpile
