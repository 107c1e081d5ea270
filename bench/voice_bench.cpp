// From letting go of the push-to-talk key to the contact reacting: the 3 s utterance the
// microphone heard (24 kHz, as SDL's capture gives it) is recognised off the event loop, and the
// spoken call with the report goes out to the station; the clock stops when the contact machine
// has taken it (the report sent, the station about to answer).
// Budget: 500 ms wall time for 3 s of speech.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <memory>

#include "audio/wav.h"
#include "common/fire_and_forget.h"
#include "contest_run/voice_mode_manager.h"
#include "settings/app_settings.h"
#include "support/scripted_operator.h"
#include "support/single_call_states.h"

namespace voxpile {
namespace {

// "Kilo One Alfa Bravo Charlie, you're five nine zero two three", made 3 s long and raised from
// 16 to 24 kHz (by linear steps) as the microphone would deliver it.
QByteArray utteranceAt24k() {
  QFile wav(QStringLiteral(VOXPILE_SOURCE_DIR "/tests/audio/speech_fixtures/call_report_k1abc.wav"));
  if (!wav.open(QIODevice::ReadOnly)) return {};
  QByteArray pcm16 = wavToPcmSync(wav.readAll());
  pcm16.resize(3 * 16000 * 2, '\0');
  const auto* in = reinterpret_cast<const qint16*>(pcm16.constData());
  const qsizetype count = pcm16.size() / 2;
  QByteArray pcm24(count * 3 / 2 * 2, Qt::Uninitialized);
  auto* out = reinterpret_cast<qint16*>(pcm24.data());
  for (qsizetype i = 0; i < count * 3 / 2; ++i) {
    const qsizetype at = i * 2 / 3;
    const int next = at + 1 < count ? in[at + 1] : in[at];
    const int step = static_cast<int>(i * 2 % 3);
    out[i] = static_cast<qint16>(in[at] + (next - in[at]) * step / 3);
  }
  return pcm24;
}

// Turns the event loop until `done` holds; false after `limitMs`.
template <typename Done>
bool turnUntil(Done done, qint64 limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void BM_VoicePttReleaseToContact(benchmark::State& state) {
  const QByteArray pcm = utteranceAt24k();
  if (pcm.isEmpty()) {
    state.SkipWithError("the spoken fixture is missing");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    SessionHarness h({.stationCallsign = QStringLiteral("DL2XYZ"),
                      .callsignPool = QStringList{QStringLiteral("K1ABC")}});
    VoiceModeManager voice({h.settings(), h.manager(), h.session().dxcc(), {}, {}});
    voice.setOn(true);
    if (!turnUntil([&] { return voice.isReady() || !voice.isOn(); }, 60'000) || !voice.isReady()) {
      state.SkipWithError("the recogniser did not start");
      return;
    }
    ScriptedOperator op(h);
    h.start();
    if (!op.awaitStation()) {
      state.SkipWithError("no station called");
      return;
    }
    state.ResumeTiming();

    fireAndForget(voice.recognise(pcm, SpeechRecognizer::kClipSampleRate), QStringLiteral("bench"));
    if (!turnUntil([&] { return stateAs<ReportMyExchange>(h.state().get()) != nullptr; }, 10'000)) {
      state.SkipWithError("the spoken call never reached the contact");
      return;
    }

    state.PauseTiming();
    h.stop();
    h.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VoicePttReleaseToContact)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace voxpile
