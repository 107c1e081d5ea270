/*
 * Plays recorded and synthetic clips through the speech recognizer and checks the words, the
 * contact and the error texts that come back. A table lists the utterances; for each one a grammar
 * is built from its kind of exchange, the clip is fed in pieces, and the words heard are scored
 * against those said by edit distance. Listening follows a fixed order: set a grammar, begin an
 * utterance, feed it, end it. Most tests share one recognizer, so those that listen set their own
 * grammar first, while the start-up tests create their own.
 */
#include "audio/speech_recognizer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "audio/pcm_test_helpers.h"
#include "audio/spoken_contact_text.h"
#include "audio/wav.h"
#include "contest_type/station_exchange_fields.h"
#include "support/wait.h"

namespace voxpile {
namespace {

const QString kFixtures = QStringLiteral(VOXPILE_SOURCE_DIR "/tests/audio/speech_fixtures");
const QString kStation = QStringLiteral("DL2XYZ");

struct Fixture {
  QString file;
  QString exchange;  // serial, zone, state or power
  // Samples per second of the clip, handed to beginUtterance, since the PCM bytes carry no rate.
  int rate = 0;
  // What the speaker says, the reference for scoring.
  QStringList words;
};

std::vector<Fixture> readFixtures() {
  QFile table(kFixtures + QStringLiteral("/utterances.tsv"));
  if (!table.open(QIODevice::ReadOnly)) throw std::runtime_error("no utterances.tsv");
  std::vector<Fixture> fixtures;
  for (const QString& line : QString::fromUtf8(table.readAll()).split(u'\n')) {
    // Also drops the empty piece that split leaves after a final newline.
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u'\t');
    // A malformed row stops the test instead of quietly shrinking the set that is scored. Cells 1
    // and 4 must be present but are not read.
    if (cells.size() != 6) throw std::runtime_error("bad line: " + line.toStdString());
    fixtures.push_back({cells[0], cells[2], cells[3].toInt(), cells[5].split(u' ', Qt::SkipEmptyParts)});
  }
  return fixtures;
}

// Any other text, "serial" included, gets the plan with a serial number alone.
MyExchangePlan planFor(const QString& exchange) {
  if (exchange == u"zone") return MyExchangePlan({cqZoneField()});
  if (exchange == u"state") return MyExchangePlan({stateProvinceField()});
  if (exchange == u"power") return MyExchangePlan({powerField()});
  return MyExchangePlan::serialOnlyPlan();
}

QByteArray fixturePcm(const QString& file) {
  QFile wav(kFixtures + u'/' + file + QStringLiteral(".wav"));
  if (!wav.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + file.toStdString());
  return wavToPcmSync(wav.readAll());
}

// Word edits (substitutions, deletions, insertions) turning `heard` into `said`.
int wordEdits(const QStringList& said, const QStringList& heard) {
  // One row of the edit distance table is kept: after i words said, row[j] is the cost of matching
  // them with the first j words heard. Said "five nine", heard "five five nine": the row goes from
  // 0 1 2 3 to 1 0 1 2 to 2 1 1 1, so one edit.
  std::vector<int> row(static_cast<std::size_t>(heard.size()) + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= said.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (qsizetype j = 1; j <= heard.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal.
      const int above = row[static_cast<std::size_t>(j)];
      // In order: a said word was missed, an extra word was heard, or the two words are paired,
      // free if equal.
      row[static_cast<std::size_t>(j)] =
          std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1,
                    diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  // If nothing was heard this is the number of words said, and the other way round.
  return row.back();
}

// The recognizer is static, so it is created once for the suite and a grammar set by one test is
// still there in the next.
class SpeechRecognizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { recognizer_ = waitOrThrow(SpeechRecognizer::create()); }
  static void TearDownTestSuite() { recognizer_.reset(); }

  // Feeds the clip in 20 ms pieces, as a microphone would.
  static SpeechRecognition recognise(const QByteArray& pcm, int rate) {
    recognizer_->beginUtterance(rate);
    // Fiftieths of a second in 16-bit samples: 640 bytes at 16000, 960 at 24000. The size is even,
    // so no sample is split; the last piece may be shorter.
    const qsizetype piece = rate / 50 * 2;
    for (qsizetype at = 0; at < pcm.size(); at += piece) recognizer_->feed(pcm.mid(at, piece));
    return waitOrThrow(recognizer_->endUtterance());
  }

  static inline std::unique_ptr<SpeechRecognizer> recognizer_;
};

// White noise at `snrDb` below the clip's mean power, from a fixed seed: a microphone in a room.
QByteArray withNoise(const QByteArray& pcm, double snrDb) {
  std::vector<int> samples = testing::samplesOf(pcm);
  const double rms = testing::rmsOf(samples);
  // Seeded anew on each call, so a clip's noise does not depend on which fixtures ran before it.
  std::mt19937 random(7);
  // At 20 dB the deviation is a tenth of the clip's RMS. The clip must not be silent, as the
  // distribution needs a deviation above zero.
  std::normal_distribution<double> noise(0.0, rms / std::pow(10.0, snrDb / 20.0));
  for (int& sample : samples) {
    // pcmFrom narrows to 16 bits, so a loud sample plus noise would wrap around without the clamp.
    sample = std::clamp(static_cast<int>(std::lround(sample + noise(random))), -32768, 32767);
  }
  return testing::pcmFrom(samples);
}

TEST_F(SpeechRecognizerTest, HearsTheSpokenFixturesWithTheContactsGrammar) {
  const std::vector<Fixture> fixtures = readFixtures();
  const struct {
    const char* name;
    std::optional<double> snrDb;
    double leastAccuracy;
  } conditions[] = {{"clean", std::nullopt, 95.0}, {"in white noise at 20 dB SNR", 20.0, 85.0}};
  for (const auto& condition : conditions) {
    int words = 0;
    int edits = 0;
    for (const Fixture& fixture : fixtures) {
      waitOrThrow(recognizer_->setGrammar(buildSpeechGrammar(kStation, planFor(fixture.exchange))));
      QByteArray pcm = fixturePcm(fixture.file);
      if (condition.snrDb) pcm = withNoise(pcm, *condition.snrDb);
      const SpeechRecognition heard = recognise(pcm, fixture.rate);
      const int wrong = wordEdits(fixture.words, heard.words);
      if (wrong > 0) {
        // A misheard clip is printed but does not fail by itself; the total over the fixtures
        // decides.
        std::printf("  %s, %s: said \"%s\", heard \"%s\"\n", condition.name,
                    qPrintable(fixture.file), qPrintable(fixture.words.join(u' ')),
                    qPrintable(heard.words.join(u' ')));
      }
      words += static_cast<int>(fixture.words.size());
      edits += wrong;
    }
    // An empty table would otherwise divide by zero below.
    ASSERT_GT(words, 0);
    // 10 edits in 200 words give 95.0, just enough for the clean clips. Extra words count as edits
    // too, so the figure can fall below zero.
    const double accuracy = 100.0 * (words - edits) / words;
    std::printf("Word accuracy over the spoken fixtures, %s: %.1f %% (%d words, %d edits)\n",
                condition.name, accuracy, words, edits);
    EXPECT_GE(accuracy, condition.leastAccuracy) << condition.name;
  }
}

TEST_F(SpeechRecognizerTest, GivesTheContactOfWhatWasSaidAtEitherRate) {
  waitOrThrow(recognizer_->setGrammar(buildSpeechGrammar(kStation, MyExchangePlan::serialOnlyPlan())));
  const SpeechRecognition exchange = recognise(fixturePcm("call_report_k1abc"), 16000);
  EXPECT_EQ(testing::describe(exchange.contact),
            testing::describe({SpokenIntent::Exchange, "K1ABC", "59 023", false}));
  // The 24 kHz clip is resampled on the way in.
  const SpeechRecognition own = recognise(fixturePcm("call_dl2xyz_24k"), 24000);
  // The station's own call sets the flag and leaves both strings empty; it is not reported as a
  // caller's.
  EXPECT_EQ(testing::describe(own.contact), testing::describe({SpokenIntent::MyCall, "", "", true}));
  const SpeechRecognition closing = recognise(fixturePcm("tu_own_qrz"), 16000);
  EXPECT_EQ(closing.contact.intent, SpokenIntent::Tu);
  // Silence is heard as nothing.
  const SpeechRecognition silence = recognise(QByteArray(16000 * 2, '\0'), 16000);
  EXPECT_EQ(silence.contact.intent, SpokenIntent::None);
}

TEST_F(SpeechRecognizerTest, ANewUtteranceDropsTheAudioOfOneLeftOpen) {
  waitOrThrow(recognizer_->setGrammar(buildSpeechGrammar(kStation, MyExchangePlan::serialOnlyPlan())));
  recognizer_->beginUtterance(16000);
  // This utterance is never ended. If its audio were kept, words of the first clip would come
  // before "thank you".
  recognizer_->feed(fixturePcm("call_ve3opq"));
  const SpeechRecognition heard = recognise(fixturePcm("thank_you"), 16000);
  EXPECT_EQ(heard.words, (QStringList{"thank", "you"}));
}

TEST_F(SpeechRecognizerTest, RefusesRatesItCannotTakeAndAnEndWithoutABeginning) {
  EXPECT_THROW(recognizer_->beginUtterance(44100), std::invalid_argument);
  // The refused rate above must not have opened an utterance, or this end would have one to close.
  EXPECT_THROW(waitOrThrow(recognizer_->endUtterance()), std::logic_error);
}

TEST_F(SpeechRecognizerTest, AWordWithoutAPronunciationIsAnErrorInWords) {
  SpeechGrammar grammar = buildSpeechGrammar(kStation, MyExchangePlan::serialOnlyPlan());
  // The word goes into the list alone, not into the grammar text, so the list itself has to be
  // checked against the dictionary.
  grammar.words.append(QStringLiteral("qxzzvq"));
  try {
    waitOrThrow(recognizer_->setGrammar(grammar));
    FAIL() << "a word the dictionary lacks was accepted";
  } catch (const SpeechUnavailableError& error) {
    EXPECT_STREQ(error.what(),
                 "Speech recognition is unavailable: the model's dictionary has no pronunciation "
                 "of \"qxzzvq\"");
  }
}

// Under a suite name of its own, as GoogleTest does not allow TEST and TEST_F to share one.
TEST(SpeechRecognizerStart, AMissingOrBrokenModelIsReportedInWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const SpeechModelPaths installed = SpeechModelPaths::installed();
  // A copy of the model whose definition is not one: pocketsphinx would end the process on it.
  const QString broken = dir.filePath(QStringLiteral("broken"));
  ASSERT_TRUE(QDir().mkpath(broken));
  for (const char* name : {"means", "variances", "transition_matrices", "feat.params"}) {
    ASSERT_TRUE(QFile::copy(installed.acousticModel + u'/' + QLatin1String(name), broken + u'/' + QLatin1String(name)));
  }
  QFile mdef(broken + QStringLiteral("/mdef"));
  ASSERT_TRUE(mdef.open(QIODevice::WriteOnly));
  mdef.write("not a model definition\n");
  // Closing writes out the buffered text before the recognizer reads the file.
  mdef.close();
  const QString missing = dir.filePath(QStringLiteral("none"));
  const struct {
    SpeechModelPaths paths;
    QString message;
  } cases[] = {
      {{missing, installed.dictionary},
       "Speech recognition is unavailable: the speech model is missing (no mdef in " + missing + ")"},
      {{installed.acousticModel, missing + ".dict"},
       "Speech recognition is unavailable: the speech model's dictionary " + missing +
           ".dict is missing"},
      {{broken, installed.dictionary},
       "Speech recognition is unavailable: the speech model in " + broken +
           " is damaged (its mdef cannot be read)"},
  };
  for (const auto& c : cases) {
    try {
      waitOrThrow(SpeechRecognizer::create(c.paths));
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << "started with " << c.paths.acousticModel.toStdString();
    } catch (const SpeechUnavailableError& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
    }
  }
}

TEST(SpeechRecognizerStart, WithoutAGrammarAnUtteranceIsAnErrorInWords) {
  // A new recognizer is needed: the shared one may already hold a grammar.
  auto recognizer = waitOrThrow(SpeechRecognizer::create());
  recognizer->beginUtterance(16000);
  // A tenth of a second of silence. Beginning and feeding must succeed without a grammar; the
  // error comes at the end.
  recognizer->feed(QByteArray(3200, '\0'));
  EXPECT_THROW(waitOrThrow(recognizer->endUtterance()), SpeechUnavailableError);
}

}  // namespace
}  // namespace voxpile
