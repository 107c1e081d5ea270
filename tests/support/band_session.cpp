/*
 * Runs a session in the harness, records what reaches the output device, and derives figures from
 * the recording. recordSession fills a Recording, which measure and measureCuts then only read.
 * Clip times are in milliseconds and clip audio is taken as 24000 samples a second, while the
 * output runs at r.rate, so each conversion has to use the matching rate.
 */
#include "support/band_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/audio_loader.h"
#include "audio/band_effects.h"
#include "dxcc/dxcc_manager.h"
#include "support/scripted_operator.h"

namespace voxpile::band {
namespace {

// Counts whole samples of zero at the start; a clip of nothing but zeros gives its full length.
qsizetype leadingSilence(const QByteArray& pcm) {
  qsizetype i = 0;
  while (i + 1 < pcm.size() && pcm[i] == 0 && pcm[i + 1] == 0) i += 2;
  return i / 2;
}

// For example, 48000 bytes are 24000 samples, or 1000 ms.
qint64 lengthMs(const QByteArray& pcm) { return pcm.size() / 2 * 1000 / 24000; }

}  // namespace

Recording recordSession(SessionHarness::Options options, bool muteBed) {
  // The operating function starts the session itself; the recording overload only sets up the
  // harness and sink before calling it.
  return recordSession(std::move(options), muteBed, [](SessionHarness& h) {
    ScriptedOperator op(h);
    h.start();
    op.workUntilStopped();
  });
}

void cutStationsShort(SessionHarness& h, int times) {
  h.start();
  for (int i = 0; i < times && h.isRunning(); ++i) {
    // Remembering the count means that only a clip added in this round can end the wait.
    const qsizetype before = h.engine().clips().size();
    // A station has been talking for 400 ms.
    h.advanceUntil(
        [&] {
          const QList<HeardClip>& clips = h.engine().clips();
          // The newest clip must come from a station and the player must still be busy, so that
          // the key press lands on speech and not after it.
          return clips.size() > before && clips.last().bus == MixerBus::Receiver &&
                 h.scheduler().now() - clips.last().atMs >= 400 && !h.player().isIdle();
        },
        30'000);
    h.keys().tap(Qt::Key_F1);
    h.advance(3'000);
  }
  h.stop();
}

Recording recordSession(SessionHarness::Options options, bool muteBed,
                        const std::function<void(SessionHarness&)>& operate) {
  // Declared before the harness and so destroyed after it, because the device's sink writes into
  // it by reference.
  Recording r;
  r.rate = options.outputRate;
  r.difficulty = TrainingDifficulty::fromId(options.difficultyId);
  r.conditions = options.band;
  SessionHarness h(options);
  if (muteBed) h.engine().muteBed();
  // Answers are copied only when the list has grown, so the emptied list at the stop does not
  // overwrite them.
  h.device().setSink([&r, &h](const float* samples, int frames, qint64) {
    r.output.insert(r.output.end(), samples, samples + frames);
    // The session forgets its answers when it stops: keep them as they come.
    if (h.answers().size() > r.answers.size()) r.answers = h.answers();
  });
  operate(h);
  r.audioSeed = h.settings().audioSeed().value_or(0);
  r.contacts = static_cast<int>(h.qsos().size());
  h.advance(2'000);  // the last clips play out
  h.device().renderDue();
  // Read after the extra two seconds, so clips that began in that time are included.
  r.clips = h.engine().clips();
  for (const TrainingRunEvent& answer : r.answers) {
    for (const QString& call : answer.pileupCallsigns()) {
      r.accents.insert(call, obtainAccentByDxccId(h.data().dxccManager().findCallsignDxccId(call)));
    }
  }
  return r;
}

Figures measure(const Recording& r) {
  Figures f;
  const auto samplesAt = [&r](qint64 ms) { return static_cast<qsizetype>(ms * r.rate / 1000); };

  std::vector<std::pair<qsizetype, qsizetype>> transmitting;
  double loudest = -200.0;
  double weakest = 0.0;
  // The minimums start at the largest double so that any measurement replaces them; they are set
  // to zero further down if there was none.
  f.fastestReplyMs = std::numeric_limits<double>::max();
  f.lowestPitchHz = std::numeric_limits<double>::max();
  // End of the operator's last transmission still waiting for a reply, or -1 when there is none.
  qint64 myEndMs = -1;
  for (qsizetype i = 0; i < r.clips.size(); ++i) {
    const HeardClip& clip = r.clips[i];
    const std::vector<float> samples = floatsOf(clip.pcm);
    if (!samples.empty()) {
      // A clip that starts or ends far from zero jumps against silence, which is heard as a click.
      f.largestClipEdge = std::max({f.largestClipEdge, double(std::abs(samples.front())),
                                    double(std::abs(samples.back()))});
    }
    // Ends when it played out, or when the next clip cut it short.
    qint64 endMs = clip.atMs + lengthMs(clip.pcm);
    if (i + 1 < r.clips.size()) endMs = std::min(endMs, r.clips[i + 1].atMs);
    if (clip.bus == MixerBus::Direct) {
      // The excluded range runs 20 ms past the end of the transmission, 480 samples at 24 kHz.
      transmitting.emplace_back(samplesAt(clip.atMs), samplesAt(endMs) + r.rate / 50);
      myEndMs = endMs;
      continue;
    }
    const qsizetype silence = leadingSilence(clip.pcm);
    const std::span<const float> heard(samples.data() + silence, samples.size() - silence);
    // The reply counts from the first sound, not the clip's start: a clip at 1000 ms with 2400
    // silent samples begins at 1100 ms, 200 ms after a transmission that ended at 900 ms.
    const double onsetMs = double(clip.atMs) + double(silence) * 1000.0 / 24000.0;
    if (myEndMs >= 0 && onsetMs >= double(myEndMs)) {
      const double reply = onsetMs - double(myEndMs);
      ++f.replies;
      f.fastestReplyMs = std::min(f.fastestReplyMs, reply);
      f.slowestReplyMs = std::max(f.slowestReplyMs, reply);
      // Cleared so that only the first station heard after a transmission counts as its reply.
      myEndMs = -1;
    }
    const double level = activeLevelDb(heard, 24000);
    // Silent clips come back as -200 dB and are left out of the count and the spread.
    if (level > -150.0) {
      ++f.transmissions;
      loudest = std::max(loudest, level);
      weakest = f.transmissions == 1 ? level : std::min(weakest, level);
    }
  }
  if (f.replies == 0) f.fastestReplyMs = 0.0;
  f.levelSpreadDb = f.transmissions > 0 ? loudest - weakest : 0.0;
  f.received = spectrumShares(r.output, r.rate, transmitting);
  f.clampedRuns = clampedRuns(r.output);

  // Voices: the callers of the largest pile-up, and the pitch of stations calling alone.
  const BandEffects band(r.audioSeed, r.difficulty, r.conditions);
  for (const TrainingRunEvent& answer : r.answers) {
    const QStringList callers = answer.pileupCallsigns();
    // Only a strictly larger pile-up is examined, so the voice count belongs to the largest one,
    // and to the first of equals.
    if (callers.size() <= f.largestPileup) continue;
    f.largestPileup = static_cast<int>(callers.size());
    int distinct = 0;
    for (const QString& a : callers) {
      bool alike = false;
      for (const QString& b : callers) {
        // Callers with different accents count as told apart without comparing their voices.
        if (a == b || r.accents.value(a) != r.accents.value(b)) continue;
        const VoiceShape x = band.stationSound(a).voice;
        const VoiceShape y = band.stationSound(b).voice;
        // Both must be close: pitch within 4 % and formants within 3 %. Scales of 1.03 and 1.02
        // against 1.00 and 1.00 are alike.
        alike |= std::abs(x.pitchScale / y.pitchScale - 1.0) < 0.04 &&
                 std::abs(x.formantScale / y.formantScale - 1.0) < 0.03;
      }
      // A caller counts only if no other is like it: when A and B are alike and C is not, the
      // result is 1.
      distinct += alike ? 0 : 1;
    }
    f.distinctVoicesInIt = r.conditions.isPlain() ? 1 : distinct;
  }
  for (const HeardClip& clip : r.clips) {
    // Under plain conditions clips from every bus are measured, otherwise only those from the
    // receiver.
    if (clip.bus != MixerBus::Receiver && !r.conditions.isPlain()) continue;
    const double pitch = medianPitchHz(floatsOf(clip.pcm), 24000);
    // Zero means that no voiced frame was found, and would otherwise become the lowest pitch.
    if (pitch <= 0.0) continue;
    f.lowestPitchHz = std::min(f.lowestPitchHz, pitch);
    f.highestPitchHz = std::max(f.highestPitchHz, pitch);
  }
  if (f.highestPitchHz == 0.0) f.lowestPitchHz = 0.0;
  return f;
}

Cuts measureCuts(const Recording& r) {
  Cuts cuts;
  // Six milliseconds, or 144 samples at 24 kHz.
  const qsizetype window = r.rate * 6 / 1000;
  for (qsizetype i = 0; i + 1 < r.clips.size(); ++i) {
    const HeardClip& clip = r.clips[i];
    const qint64 naturalEnd = clip.atMs + lengthMs(clip.pcm);
    const qint64 cutAt = r.clips[i + 1].atMs;
    // A clip was cut if the next one starts before it would have ended by itself. The last clip
    // has no successor, so the loop stops before it.
    if (clip.bus != MixerBus::Receiver || cutAt >= naturalEnd) continue;
    const qsizetype at = cutAt * r.rate / 1000;
    const double before = largestStep(r.output, at - window, at);
    // Includes the step into sample `at`, where the old sound meets the new. With 0.05 before and
    // 0.08 after, the excess is 0.03.
    const double after = largestStep(r.output, at, at + window);
    // The first cut sets the value outright, since an excess may be negative and a start at zero
    // would hide that.
    cuts.largestExcess = cuts.count == 0 ? after - before : std::max(cuts.largestExcess, after - before);
    ++cuts.count;
  }
  return cuts;
}

}  // namespace voxpile::band
