#include "audio/speech_recognizer.h"

#include <pocketsphinx.h>

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

#include "audio/pcm_samples.h"
#include "audio/speech_resampler.h"
#include "common/run_time_library.h"
#include "common/worker_pool.h"
#include "voxpile/speech_model.h"

namespace voxpile {

namespace {

constexpr const char* kSearchName = "contact";

// pocketsphinx ends the whole process on a model file it cannot parse, so the files are looked
// at first: all there, and the model definition in one of its two formats.
void checkAcousticModel(const QString& folder) {
  for (const char* name : {"mdef", "means", "variances", "transition_matrices", "feat.params"}) {
    if (!QFileInfo(folder + u'/' + QLatin1String(name)).isFile()) {
      throw SpeechUnavailableError(
          QStringLiteral("the speech model is missing (no %1 in %2)").arg(QLatin1String(name), folder));
    }
  }
  QFile mdef(folder + QStringLiteral("/mdef"));
  const QByteArray start = mdef.open(QIODevice::ReadOnly) ? mdef.read(4) : QByteArray();
  if (start != "BMDF" && !start.startsWith("0.3")) {
    throw SpeechUnavailableError(
        QStringLiteral("the speech model in %1 is damaged (its mdef cannot be read)").arg(folder));
  }
}

// pocketsphinx is loaded when the first recogniser is made, not with the program: it brings its
// numeric libraries (BLAS, LAPACK, Fortran's run-time) along, which every start would otherwise map
// before the window could show. Loaded once for the process and never unloaded.
constexpr const char* kPocketsphinxLibrary = "libpocketsphinx.so.3";

// The pocketsphinx (and sphinxbase) functions the decoder calls.
struct Sphinx {
  decltype(&ps_args) args = nullptr;
  decltype(&cmd_ln_init) cmdLnInit = nullptr;
  decltype(&cmd_ln_free_r) cmdLnFree = nullptr;
  decltype(&ps_init) init = nullptr;
  decltype(&ps_free) free = nullptr;
  decltype(&ps_start_utt) startUtt = nullptr;
  decltype(&ps_process_raw) processRaw = nullptr;
  decltype(&ps_end_utt) endUtt = nullptr;
  decltype(&ps_get_hyp) getHyp = nullptr;
  decltype(&ps_lookup_word) lookupWord = nullptr;
  decltype(&ps_add_word) addWord = nullptr;
  decltype(&ps_set_jsgf_string) setJsgfString = nullptr;
  decltype(&ps_set_search) setSearch = nullptr;
  decltype(&ckd_free) ckdFree = nullptr;
  // Why the library cannot be used, when it cannot.
  QString failure;
};

Sphinx loadSphinx() {
  Sphinx api;
  RunTimeLibrary library(kPocketsphinxLibrary, "pocketsphinx");
  library.resolve("ps_args", api.args);
  // sphinxbase's, found through pocketsphinx which loaded it.
  library.resolve("cmd_ln_init", api.cmdLnInit);
  library.resolve("cmd_ln_free_r", api.cmdLnFree);
  library.resolve("ps_init", api.init);
  library.resolve("ps_free", api.free);
  library.resolve("ps_start_utt", api.startUtt);
  library.resolve("ps_process_raw", api.processRaw);
  library.resolve("ps_end_utt", api.endUtt);
  library.resolve("ps_get_hyp", api.getHyp);
  library.resolve("ps_lookup_word", api.lookupWord);
  library.resolve("ps_add_word", api.addWord);
  library.resolve("ps_set_jsgf_string", api.setJsgfString);
  library.resolve("ps_set_search", api.setSearch);
  library.resolve("ckd_free", api.ckdFree);
  api.failure = QString::fromStdString(library.failure());
  return api;
}

const Sphinx& sphinx() {
  static const Sphinx api = loadSphinx();
  return api;
}

}  // namespace

SpeechUnavailableError::SpeechUnavailableError(const QString& reason)
    : std::runtime_error(("Speech recognition is unavailable: " + reason).toStdString()) {}

SpeechModelPaths SpeechModelPaths::installed() {
  return {QStringLiteral(VOXPILE_SPEECH_ACOUSTIC_MODEL), QStringLiteral(VOXPILE_SPEECH_DICTIONARY)};
}

// Everything the worker thread touches; only that thread uses it after creation.
struct SpeechRecognizer::Decoder {
  cmd_ln_t* config = nullptr;
  ps_decoder_t* ps = nullptr;
  bool grammarSet = false;
  QString stationCallsign;
  std::optional<SpeechResampler> resampler;  // for 24 kHz audio
  std::vector<qint16> utterance;             // the open utterance at 16 kHz
  std::vector<qint16> input;                 // scratch for one piece of 24 kHz audio

  ~Decoder() {
    if (ps != nullptr) sphinx().free(ps);
    if (config != nullptr) sphinx().cmdLnFree(config);
  }

  void begin(int rate) {
    utterance.clear();
    // About 10 s of speech without reallocating.
    utterance.reserve(static_cast<std::size_t>(10 * kModelSampleRate));
    resampler.reset();
    if (rate == kClipSampleRate) resampler.emplace();
  }

  void add(const QByteArray& pcm) {
    const qsizetype count = pcmSampleCount(pcm);
    std::vector<qint16>& target = resampler ? input : utterance;
    if (resampler) input.clear();
    for (qsizetype i = 0; i < count; ++i) target.push_back(pcmSampleAt(pcm.constData(), i));
    if (resampler) resampler->push(input.data(), count, utterance);
  }

  // The model normalises the cepstrum over the whole utterance: decoded in one piece at its end,
  // it hears far better than piece by piece (and 3 s of speech take well under half a second).
  QStringList finish() {
    if (!grammarSet) throw SpeechUnavailableError(QStringLiteral("no grammar was set for the contact"));
    if (sphinx().startUtt(ps) < 0) {
      throw SpeechUnavailableError(QStringLiteral("the decoder could not start an utterance"));
    }
    if (!utterance.empty() &&
        sphinx().processRaw(ps, utterance.data(), utterance.size(), FALSE, TRUE) < 0) {
      sphinx().endUtt(ps);
      throw SpeechUnavailableError(QStringLiteral("the decoder could not read the audio"));
    }
    if (sphinx().endUtt(ps) < 0) {
      throw SpeechUnavailableError(QStringLiteral("the decoder could not finish the utterance"));
    }
    utterance.clear();
    int32 score = 0;
    const char* hyp = sphinx().getHyp(ps, &score);
    QStringList words;
    if (hyp != nullptr) {
      for (const QString& word : QString::fromUtf8(hyp).split(u' ', Qt::SkipEmptyParts)) {
        // Fillers (silence, breath, noise) are not words of the contact.
        if (!word.startsWith(u'<') && !word.startsWith(u'[') && !word.startsWith(u'+')) {
          words.append(word.toLower());
        }
      }
    }
    return words;
  }

  void useGrammar(const SpeechGrammar& grammar) {
    for (const QString& word : grammar.words) {
      const QByteArray utf8 = word.toUtf8();
      char* known = sphinx().lookupWord(ps, utf8.constData());
      if (known != nullptr) {
        sphinx().ckdFree(known);
        continue;
      }
      QString phones;
      for (const SpeechPronunciation& pronunciation : grammarPronunciations()) {
        if (pronunciation.word == word) phones = pronunciation.phones;
      }
      if (phones.isEmpty() ||
          sphinx().addWord(ps, utf8.constData(), phones.toUtf8().constData(), FALSE) < 0) {
        throw SpeechUnavailableError(
            QStringLiteral("the model's dictionary has no pronunciation of \"%1\"").arg(word));
      }
    }
    if (sphinx().setJsgfString(ps, kSearchName, grammar.jsgf.toUtf8().constData()) < 0 ||
        sphinx().setSearch(ps, kSearchName) < 0) {
      throw SpeechUnavailableError(QStringLiteral("the contact's grammar could not be compiled"));
    }
    grammarSet = true;
    stationCallsign = grammar.stationCallsign;
  }
};

QCoro::Task<std::unique_ptr<SpeechRecognizer>> SpeechRecognizer::create(SpeechModelPaths paths) {
  auto pool = std::make_unique<QThreadPool>();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  // Tasks are named: g++ 12 destroys temporaries of a co_await expression twice.
  QCoro::Task<std::shared_ptr<Decoder>> loading = runOnWorkerPool(*pool, [paths] {
    if (!sphinx().failure.isEmpty()) throw SpeechUnavailableError(sphinx().failure);
    checkAcousticModel(paths.acousticModel);
    if (!QFileInfo(paths.dictionary).isFile()) {
      throw SpeechUnavailableError(
          QStringLiteral("the speech model's dictionary %1 is missing").arg(paths.dictionary));
    }
    auto made = std::make_shared<Decoder>();
    const QByteArray hmm = paths.acousticModel.toLocal8Bit();
    const QByteArray dict = paths.dictionary.toLocal8Bit();
    // Beams wider than the defaults: the grammar is small, and the spelling words are short and
    // alike ("kilo" and "zero", "five nine" and "five mike").
    made->config = sphinx().cmdLnInit(nullptr, sphinx().args(), TRUE, "-hmm", hmm.constData(), "-dict",
                               dict.constData(), "-beam", "1e-80", "-wbeam", "1e-60", "-pbeam",
                               "1e-80", "-logfn", "/dev/null", nullptr);
    if (made->config == nullptr) {
      throw SpeechUnavailableError(QStringLiteral("the decoder's settings were refused"));
    }
    made->ps = sphinx().init(made->config);
    if (made->ps == nullptr) {
      throw SpeechUnavailableError(
          QStringLiteral("the decoder could not load the model in %1").arg(paths.acousticModel));
    }
    return made;
  });
  std::shared_ptr<Decoder> decoder = co_await std::move(loading);
  auto recognizer = std::unique_ptr<SpeechRecognizer>(new SpeechRecognizer(std::move(decoder)));
  recognizer->pool_ = std::move(pool);
  co_return recognizer;
}

SpeechRecognizer::SpeechRecognizer(std::shared_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

SpeechRecognizer::~SpeechRecognizer() {
  if (pool_) pool_->waitForDone();
}

QCoro::Task<void> SpeechRecognizer::setGrammar(SpeechGrammar grammar) {
  QCoro::Task<void> compiling =
      runOnWorkerPool(*pool_, [decoder = decoder_, grammar = std::move(grammar)] {
        decoder->useGrammar(grammar);
      });
  co_await std::move(compiling);
}

void SpeechRecognizer::beginUtterance(int sampleRate) {
  if (sampleRate != kModelSampleRate && sampleRate != kClipSampleRate) {
    throw std::invalid_argument("speech is recognised from 16000 or 24000 Hz audio, not " +
                                std::to_string(sampleRate));
  }
  utteranceOpen_ = true;
  pool_->start([decoder = decoder_, sampleRate] { decoder->begin(sampleRate); });
}

void SpeechRecognizer::feed(const QByteArray& pcm) {
  if (!utteranceOpen_ || pcm.size() < 2) return;
  pool_->start([decoder = decoder_, pcm] { decoder->add(pcm); });
}

QCoro::Task<SpeechRecognition> SpeechRecognizer::endUtterance() {
  if (!utteranceOpen_) throw std::logic_error("endUtterance without an open utterance");
  utteranceOpen_ = false;
  QCoro::Task<SpeechRecognition> decoding = runOnWorkerPool(*pool_, [decoder = decoder_] {
    QStringList words = decoder->finish();
    SpeechRecognition recognition;
    recognition.contact = interpretSpokenWords(words, decoder->stationCallsign);
    recognition.words = std::move(words);
    return recognition;
  });
  co_return co_await std::move(decoding);
}

}  // namespace voxpile
