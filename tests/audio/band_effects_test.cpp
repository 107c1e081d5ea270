// Stations on a band: each with a voice, strength, mistuning and reply delay of its own, the same
// every time it calls; pile-ups of such stations; the operator's transmissions band-limited.
#include "audio/band_effects.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/pcm_samples.h"
#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// Samples per second, used below to turn milliseconds into sample counts; the expected lengths
// hold only if the effects work at this rate too.
constexpr int kRate = 24000;

// A voiced-sounding clip: a 120 Hz pulse train through a resonance, faded at its ends.
QByteArray voiceLike(int samples = kRate) {
  std::vector<int> values(static_cast<std::size_t>(samples));
  double y1 = 0.0;
  double y2 = 0.0;
  // r and w place a two-pole resonance at 700 Hz. With r below 1 the ringing dies away: after the
  // 200 samples between pulses it is down to about 0.97^200, or 0.2 percent.
  const double r = 0.97;
  const double w = 2.0 * std::numbers::pi * 700.0 / kRate;
  for (int i = 0; i < samples; ++i) {
    const double pulse = i % (kRate / 120) == 0 ? 1.0 : 0.0;
    const double y = pulse + 2.0 * r * std::cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    // The gain climbs from 0 to 1 over 240 samples, which is 10 ms, and falls the same way at the
    // end, so the first and last samples are exactly zero.
    const double edge = std::min({1.0, i / 240.0, (samples - 1 - i) / 240.0});
    // y peaks near 4.4, so the factor 600 puts the loudest samples around 2650, far from clipping.
    values[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(y * 600.0 * edge));
  }
  return testing::pcmFrom(values);
}

// Samples as fractions of full scale, unlike the integer helper of the same name in testing.
// Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
std::vector<double> samplesOf(const QByteArray& pcm) {
  std::vector<double> out(static_cast<std::size_t>(pcmSampleCount(pcm)));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = pcmSampleAt(pcm.constData(), static_cast<qsizetype>(i)) / 32768.0;
  }
  return out;
}

double rmsOf(const QByteArray& pcm) {
  double sum = 0.0;
  const std::vector<double> s = samplesOf(pcm);
  for (const double v : s) sum += v * v;
  // An empty clip counts as silent, which avoids dividing zero by zero.
  return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

// Forty distinct callsigns, K0AB to K39AB. The list is fixed, so the counts and spreads taken over
// it below are repeatable for a given seed.
QStringList someCalls() {
  QStringList calls;
  for (int i = 0; i < 40; ++i) calls << QStringLiteral("K%1AB").arg(i);
  return calls;
}

// The tests copy this and switch single conditions off, which relies on default-constructed
// conditions having them on.
const BandConditions kAllOn{};

// A station's sound must not depend on when it is first met, so the second band goes through forty
// others before it is asked. One changed letter or a neighbouring seed must be enough to change
// the sound.
TEST(BandEffects, AStationSoundsTheSameEveryTimeAndOnlyItsSeedAndCallDecide) {
  BandEffects a(1234, TrainingDifficulty::Standard, kAllOn);
  BandEffects b(1234, TrainingDifficulty::Standard, kAllOn);
  // b meets other stations first: it makes no difference.
  for (const QString& call : someCalls()) b.stationSound(call);
  EXPECT_EQ(a.stationSound(u"JA1XYZ"_s), b.stationSound(u"JA1XYZ"_s));
  EXPECT_NE(a.stationSound(u"JA1XYZ"_s), a.stationSound(u"JA1XYY"_s));
  EXPECT_NE(a.stationSound(u"JA1XYZ"_s),
            BandEffects(1235, TrainingDifficulty::Standard, kAllOn).stationSound(u"JA1XYZ"_s));
  // The same transmission gives the same samples.
  EXPECT_EQ(a.receive(voiceLike(), u"JA1XYZ"_s).pcm, b.receive(voiceLike(), u"JA1XYZ"_s).pcm);
}

TEST(BandEffects, StationsSpreadOverAtLeastTwentyDecibelsWithinTheirLimits) {
  BandEffects band(99, TrainingDifficulty::Advanced, kAllOn);
  double weakest = 100.0;
  double strongest = -100.0;
  QSet<int> voices;
  for (const QString& call : someCalls()) {
    const StationSound s = band.stationSound(call);
    weakest = std::min(weakest, s.levelDb);
    strongest = std::max(strongest, s.levelDb);
    EXPECT_LE(std::abs(s.mistuneHz), BandEffects::kMaxMistuneHz);
    EXPECT_GE(s.replyDelayMs, 200);
    EXPECT_LE(s.replyDelayMs, 800);
    EXPECT_NEAR(s.voice.timeScale, 1.0 / TrainingDifficulty(TrainingDifficulty::Advanced).tempo(),
                1e-12);
    EXPECT_GT(s.qsbRateHz, 0.0);
    // Packs pitch and formant, each rounded to steps of 0.02, into one number, so voices that
    // differ by less than a step mostly count as one. Pitch 1.1 with formant 0.9 gives 55 * 1000 +
    // 45 = 55045.
    voices.insert(static_cast<int>(std::lround(s.voice.pitchScale * 50.0)) * 1000 +
                  static_cast<int>(std::lround(s.voice.formantScale * 50.0)));
  }
  EXPECT_GE(strongest - weakest, 20.0);
  EXPECT_GE(voices.size(), 30);

  BandConditions even = kAllOn;
  even.signalSpread = false;
  even.qsb = false;
  const StationSound flat = BandEffects(99, TrainingDifficulty::Advanced, even)
                                .stationSound(someCalls().first());
  // With spread and fading off the values are exactly neutral, so no tolerance is needed.
  EXPECT_EQ(flat.levelDb, 0.0);
  EXPECT_EQ(flat.qsbRateHz, 0.0);
  // The other draws stay as they were.
  EXPECT_EQ(flat.voice, band.stationSound(someCalls().first()).voice);
}

TEST(BandEffects, AReceivedClipIsFadedAtItsEdgesLevelledByItsStrengthAndSpedUpByTheTempo) {
  // Fading and bleed from other stations would both change the measured level, so they are off and
  // the drawn strength is left as the main difference between the two stations.
  BandConditions steady = kAllOn;
  steady.qsb = false;
  steady.qrm = false;
  BandEffects band(7, TrainingDifficulty::Advanced, steady);
  const QByteArray clip = voiceLike();
  QString strong;
  QString weak;
  for (const QString& call : someCalls()) {
    const double level = band.stationSound(call).levelDb;
    // The empty string stands for no choice yet, and testing it first keeps the band from being
    // asked for a station without a call.
    if (strong.isEmpty() || level > band.stationSound(strong).levelDb) strong = call;
    if (weak.isEmpty() || level < band.stationSound(weak).levelDb) weak = call;
  }
  const ReceivedClip loud = band.receive(clip, strong);
  const ReceivedClip quiet = band.receive(clip, weak);
  EXPECT_EQ(loud.replyDelayMs, band.stationSound(strong).replyDelayMs);
  const double tempo = TrainingDifficulty(TrainingDifficulty::Advanced).tempo();
  EXPECT_NEAR(double(pcmSampleCount(loud.pcm)), kRate / tempo, 2.0);
  const double measured = 20.0 * std::log10(rmsOf(loud.pcm) / rmsOf(quiet.pcm));
  const double drawn = band.stationSound(strong).levelDb - band.stationSound(weak).levelDb;
  // The stations differ in voice and mistuning as well as strength, so the measured gap may stray
  // from the drawn one by up to 1.5 dB.
  EXPECT_NEAR(measured, drawn, 1.5);
  for (const QByteArray& pcm : {loud.pcm, quiet.pcm}) {
    const std::vector<double> s = samplesOf(pcm);
    // 0.002 of full scale is about 65 steps of a 16-bit sample.
    EXPECT_LT(std::abs(s.front()), 0.002);
    EXPECT_LT(std::abs(s.back()), 0.002);
  }
}

TEST(BandEffects, APileupStartsEachCallerAfterItsOwnDelayInItsOwnVoice) {
  BandEffects band(21, TrainingDifficulty::Standard, kAllOn);
  const QStringList calls{u"K1ABC"_s, u"JA1XYZ"_s, u"UA3AAA"_s};
  const QByteArray clip = voiceLike(kRate / 2);
  QList<CallerClip> callers;
  for (const QString& call : calls) callers.append({clip, call});
  const ReceivedClip mixed = band.receive(callers);

  int first = 1000;
  int last = 0;
  for (const QString& call : calls) {
    first = std::min(first, band.stationSound(call).replyDelayMs);
    last = std::max(last, band.stationSound(call).replyDelayMs);
  }
  // The shortest delay is reported as the delay of the whole mix; the later callers' extra waiting
  // is silence or other voices inside the samples.
  EXPECT_EQ(mixed.replyDelayMs, first);
  const double tempo = TrainingDifficulty(TrainingDifficulty::Standard).tempo();
  // All callers send the same clip, so the last to start is the last to end. With delays of 300 to
  // 500 ms and a tempo of 1.08 that is 4800 + 11111 = 15911 samples; the tolerance covers
  // rounding.
  EXPECT_NEAR(double(pcmSampleCount(mixed.pcm)),
              (last - first) * kRate / 1000.0 + kRate / 2 / tempo, 3.0);
  // Not one voice talking over itself: the mix differs from the first caller's clip summed thrice.
  BandEffects alone(21, TrainingDifficulty::Standard, kAllOn);
  EXPECT_NE(mixed.pcm, alone.receive(clip, calls.first()).pcm);
}

TEST(BandEffects, TheOperatorIsBandLimitedAndTheBedSitsAtTheDifficultysRatio) {
  BandEffects band(3, TrainingDifficulty::Standard, kAllOn);
  const QByteArray sent = band.transmit(voiceLike());
  // The length is unchanged: the tempo that shortens stations does not apply to the operator.
  EXPECT_EQ(pcmSampleCount(sent), kRate);
  const std::vector<double> s = samplesOf(sent);
  EXPECT_LT(std::abs(s.front()), 0.002);
  // A louder setting moves stations and noise together: the ratio stays.
  BandEffects louder(3, TrainingDifficulty::Standard, kAllOn, 1.2);
  EXPECT_NEAR(louder.noiseBedVolume() / band.noiseBedVolume(), 1.2, 1e-9);
  EXPECT_GT(BandEffects(3, TrainingDifficulty::Advanced, kAllOn).noiseBedVolume(),
            band.noiseBedVolume());
  // Crashes only with QRN; never clipped flat.
  BandConditions quiet = kAllOn;
  quiet.qrn = false;
  EXPECT_NE(BandEffects(3, TrainingDifficulty::Advanced, quiet).noiseBedPcm(),
            BandEffects(3, TrainingDifficulty::Advanced, kAllOn).noiseBedPcm());
  const std::vector<double> bed =
      samplesOf(BandEffects(3, TrainingDifficulty::Advanced, kAllOn).noiseBedPcm());
  // The limit lies just below the largest sample, since 32767 / 32768 is about 0.99997, so a
  // single sample at the positive rail fails.
  EXPECT_LT(*std::max_element(bed.begin(), bed.end()), 0.9999);
  // The receiver gain is the inverse of the headroom factor, so a signal divided by kHeadroom
  // comes back at its original level.
  EXPECT_EQ(band.mixerShaping().receiverGain, 1.0 / BandEffects::kHeadroom);
}

TEST(BandEffects, WithQrmOtherStationsHeardEarlierBleedThroughNowAndThenWeakly) {
  BandConditions clean = kAllOn;
  clean.qrm = false;
  // Both bands share a seed and get the same transmissions in the same order, so whatever differs
  // between their outputs is the bleed. One pair serves all calls, because only stations heard
  // earlier can bleed through.
  BandEffects withQrm(5, TrainingDifficulty::Standard, kAllOn);
  BandEffects without(5, TrainingDifficulty::Standard, clean);
  const QByteArray clip = voiceLike(kRate / 2);
  // At four in ten, about 16 of the 40 transmissions would bleed; the bounds of 8 and 26 leave
  // room for chance.
  int bled = 0;
  double loudestBleed = 0.0;
  for (const QString& call : someCalls()) {
    const ReceivedClip a = withQrm.receive(clip, call);
    const ReceivedClip b = without.receive(clip, call);
    // Must be an assertion that ends the test: the loop below indexes both clips by the length of
    // the first.
    ASSERT_EQ(a.pcm.size(), b.pcm.size());  // it never lengthens a transmission
    if (a.pcm == b.pcm) continue;
    ++bled;
    const std::vector<double> x = samplesOf(a.pcm);
    const std::vector<double> y = samplesOf(b.pcm);
    double diff = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) diff += (x[i] - y[i]) * (x[i] - y[i]);
    // The RMS of the difference is the bleed itself, measured against the station it lies under;
    // below 1 means weaker than that station.
    loudestBleed = std::max(loudestBleed, std::sqrt(diff / double(x.size())) / rmsOf(b.pcm));
  }
  // About four transmissions in ten, never the first; weak beside a station of any strength.
  EXPECT_GE(bled, 8);
  EXPECT_LE(bled, 26);
  EXPECT_LT(loudestBleed, 1.0);
}

}  // namespace
}  // namespace voxpile
