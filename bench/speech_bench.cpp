// From the end of an operator's utterance to its recognised words and meaning: the time voice
// mode waits after the push-to-talk key is let go. The utterance is 3 s of spoken fixture, fed
// in 20 ms pieces as a microphone delivers it; the whole of it is decoded when it ends.
// Budget: 500 ms wall time for 3 s of speech.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <memory>

#include "audio/speech_recognizer.h"
#include "audio/wav.h"

namespace voxpile {
namespace {

// The first 3 s of `file`, padded with silence when it is shorter.
QByteArray threeSeconds(const char* file, int rate) {
  QFile wav(QStringLiteral(VOXPILE_SOURCE_DIR "/tests/audio/speech_fixtures/") +
            QLatin1String(file) + QStringLiteral(".wav"));
  if (!wav.open(QIODevice::ReadOnly)) return {};
  QByteArray pcm = wavToPcmSync(wav.readAll());
  pcm.resize(3 * rate * 2, '\0');
  return pcm;
}

void BM_SpeechEndOfUtterance(benchmark::State& state, const char* file, int rate) {
  const QByteArray pcm = threeSeconds(file, rate);
  if (pcm.isEmpty()) {
    state.SkipWithError("a spoken fixture is missing");
    return;
  }
  std::unique_ptr<SpeechRecognizer> recognizer;
  try {
    recognizer = QCoro::waitFor(SpeechRecognizer::create());
    QCoro::waitFor(recognizer->setGrammar(
        buildSpeechGrammar(QStringLiteral("DL2XYZ"), MyExchangePlan::serialOnlyPlan())));
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  const qsizetype piece = rate / 50 * 2;
  qsizetype words = 0;
  for (auto _ : state) {
    state.PauseTiming();
    recognizer->beginUtterance(rate);
    for (qsizetype at = 0; at < pcm.size(); at += piece) recognizer->feed(pcm.mid(at, piece));
    state.ResumeTiming();
    QCoro::Task<SpeechRecognition> ending = recognizer->endUtterance();
    const SpeechRecognition heard = QCoro::waitFor(std::move(ending));
    words = heard.words.size();
    benchmark::DoNotOptimize(heard.contact.intent);
  }
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK_CAPTURE(BM_SpeechEndOfUtterance, call_and_report_16kHz, "call_report_k1abc", 16000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SpeechEndOfUtterance, own_call_24kHz, "call_dl2xyz_24k", 24000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace voxpile
