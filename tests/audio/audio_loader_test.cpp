/*
 * Checks how AudioLoader turns a callsign or a stock phrase into joined PCM: which clip file each
 * character takes, how the random spelling draws its groups, and what happens when clips are
 * missing, empty, malformed or of odd size. The fixture points the process-wide asset root at a
 * temporary directory and fills it with clips whose samples spell their own path, so a test can
 * read the files used straight from the result. Log capture shows whether a fallback or a repair
 * took place. The last test reads the committed clips instead.
 */
#include "audio/audio_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "audio/wav.h"
#include "common/asset_store.h"
#include "common/byte_join.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Voice clips in a temporary asset root. Each fixture clip's PCM is its own path followed by '|'
// (twice when that makes the size odd), so a loaded clip reads back as the list of files it was
// joined from.
class AudioLoaderTest : public ::testing::Test {
 protected:
  // The real root is saved before it is replaced, and the destructor puts it back, because the
  // root is shared by the whole process and the test on the committed clips needs it.
  AudioLoaderTest() : realRoot_(AssetStore::root()) { AssetStore::setRootForTesting(dir_.path()); }
  ~AudioLoaderTest() override { AssetStore::setRootForTesting(realRoot_); }

  // A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
  // as failed.
  void addFile(const QString& path, const QByteArray& bytes) {
    const QString file = dir_.path() + QStringLiteral("/assets/voice/") + path;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
  }
  static QByteArray clipOf(const QString& path) {
    QByteArray pcm = path.toUtf8() + '|';
    // Samples are 16 bits wide, so the size has to be even. "US/ICAO/K.wav" with its '|' is 14
    // bytes and stays as it is; "US/Common/PORTABLE.wav" comes to 23 and gets a second '|'.
    if (pcm.size() % 2 != 0) pcm += '|';
    return pcm;
  }
  void addClips(const QStringList& paths) {
    for (const QString& path : paths) addFile(path, pcm16ToWav(clipOf(path)));
  }
  void removeClip(const QString& path) {
    ASSERT_TRUE(QFile::remove(dir_.path() + QStringLiteral("/assets/voice/") + path));
  }

  static QStringList spoken(const QByteArray& pcm) {
    // Skipping empty parts removes the gap left by a doubled '|' and the one after the last
    // separator.
    return QString::fromUtf8(pcm).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  }
  QStringList say(const QString& accent, const AudioPayload& payload) {
    // An exception from the load comes out of this call, which the malformed clip test relies on.
    return spoken(waitOrThrow(loader_.loadAudio(accent, payload)));
  }

  // Declared first, so the directory exists when the constructor body uses its path. It is deleted
  // only after the destructor body has put the real root back.
  QTemporaryDir dir_;
  QString realRoot_;
  AudioLoader loader_;
};

TEST_F(AudioLoaderTest, SpellsEachCharacterFromItsGroupInOrder) {
  // Some clips are there as decoys: with K present under ICAO, Location and Global, a wrong choice
  // of group or accent shows up as a different path instead of a missing file.
  addClips({"US/ICAO/K.wav", "US/ICAO/A.wav", "US/ICAO/B.wav", "US/ICAO/C.wav", "US/ICAO/P.wav",
            "US/Number/1.wav", "US/Common/PORTABLE.wav", "US/Location/K.wav", "US/ICAO/E\u0301.wav",
            "Global/ICAO/K.wav", "Global/Number/1.wav", "RU/Common/NR.wav"});
  struct Case {
    QString accent;
    AudioPayload payload;
    QStringList files;
  };
  const QStringList k1abcp = {"US/ICAO/K.wav", "US/Number/1.wav", "US/ICAO/A.wav",
                              "US/ICAO/B.wav", "US/ICAO/C.wav",   "US/Common/PORTABLE.wav",
                              "US/ICAO/P.wav"};
  const Case cases[] = {
      {"US", CallsignPayload{"K1ABC/P", PhonicType::Standard}, k1abcp},
      {"US", CallsignPayload{"k1abc/p", PhonicType::Standard}, k1abcp},
      {"US", CallsignPayload{"K1", PhonicType::Location}, {"US/Location/K.wav", "US/Number/1.wav"}},
      // A letter with a combining accent is one character and one clip.
      {"US",
       CallsignPayload{"AE\u0301", PhonicType::Standard},
       {"US/ICAO/A.wav", "US/ICAO/E\u0301.wav"}},
      {"Global",
       CallsignPayload{"K1", PhonicType::Location},
       {"Global/ICAO/K.wav", "Global/Number/1.wav"}},
      {"US", CallsignPayload{"", PhonicType::Mixed}, {}},
      {"RU", CommonPayload{"NR.wav"}, {"RU/Common/NR.wav"}},
  };
  LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.join(u' ').toStdString());
    EXPECT_EQ(say(c.accent, c.payload), c.files);
  }
  // A missing clip would be logged, so an empty log shows that no case got its result through a
  // fallback.
  EXPECT_THAT(capture.lines(), IsEmpty());
}

TEST_F(AudioLoaderTest, MixedSpellingDrawsOneGroupPerLetterFromThePhonicStream) {
  addClips({"US/ICAO/D.wav", "US/Location/D.wav", "US/Alphabet/D.wav", "US/ICAO/A.wav",
            "US/Location/A.wav"});
  // This gives 180 letters, 60 of each kind. If the groups are about equally likely, the chance
  // that a letter misses one of its groups in the unseeded run is negligible.
  const QString text = QStringLiteral("DAd").repeated(60);
  const CallsignPayload payload{text, PhonicType::Mixed};
  LogCapture capture;

  // The same draws, made by hand: D may take the alphabet word, A and lowercase d may not.
  SessionRandom twin(7);
  QStringList expected;
  const QString groups[] = {"ICAO", "Location", "Alphabet"};
  for (const QChar c : text) {
    // The drawn number is an index into groups, so the order of those names has to match the
    // loader's. The argument is the number of groups to choose from, and lowercase d gets two
    // although its file name is in upper case.
    const int group = twin.nextPhonicType(c == u'D' ? 3 : 2);
    expected.append("US/" + groups[group] + "/" + c.toUpper() + ".wav");
  }
  loader_.setSessionRandom(std::make_shared<SessionRandom>(7));
  const QStringList seeded = say("US", payload);
  EXPECT_EQ(seeded, expected);
  // Equal stream states mean that the loader made as many draws as the twin, with none extra or
  // left out.
  EXPECT_EQ(loader_.sessionRandom()->phonic(), twin.phonic());
  // The first run has moved the stream on, so a repeat needs a new generator with the same seed.
  loader_.setSessionRandom(std::make_shared<SessionRandom>(7));
  EXPECT_EQ(say("US", payload), seeded) << "the same seed says the same words";

  // Which groups each letter reaches, seeded and unseeded alike.
  for (const bool seededRun : {true, false}) {
    SCOPED_TRACE(seededRun ? "seeded" : "unseeded");
    // Without a session generator the letters still have to reach the same groups, but their order
    // can't be predicted, so only the sets are compared.
    loader_.setSessionRandom(seededRun ? std::make_shared<SessionRandom>(99) : nullptr);
    const QStringList files = say("US", payload);
    ASSERT_EQ(files.size(), text.size());
    std::map<QChar, std::set<QString>> reached;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // Section 1 of "US/Location/D.wav" is "Location", the group the letter was drawn from.
      reached[text[i]].insert(files[i].section(u'/', 1, 1));
      EXPECT_TRUE(files[i].endsWith(QString(text[i].toUpper()) + QStringLiteral(".wav")))
          << files[i].toStdString();
    }
    EXPECT_EQ(reached[u'D'], (std::set<QString>{"ICAO", "Location", "Alphabet"}));
    EXPECT_EQ(reached[u'A'], (std::set<QString>{"ICAO", "Location"}));
    EXPECT_EQ(reached[u'd'], (std::set<QString>{"ICAO", "Location"}));
  }
  EXPECT_THAT(capture.lines(), IsEmpty());
}

TEST_F(AudioLoaderTest, SpellingsStartedTogetherDrawInTheOrderTheyWereStarted) {
  // The callers of a pile-up are loaded at the same time; whichever load finishes first, the
  // first caller's letters take the first draws, so a seed spells the pile-up the same way.
  addClips({"US/ICAO/D.wav", "US/Location/D.wav", "US/Alphabet/D.wav"});
  const QString first = QStringLiteral("D").repeated(12);
  const QString second = QStringLiteral("D").repeated(20);
  SessionRandom twin(11);
  // Each call moves the shared twin on, so the order of the calls below is part of the
  // expectation.
  const auto expected = [&twin](qsizetype count) {
    const QString groups[] = {"ICAO", "Location", "Alphabet"};
    QStringList files;
    for (qsizetype i = 0; i < count; ++i) {
      files.append("US/" + groups[twin.nextPhonicType(3)] + "/D.wav");
    }
    return files;
  };
  // The first caller owns draws 1 to 12 and the second draws 13 to 32.
  const QStringList firstExpected = expected(first.size());
  const QStringList secondExpected = expected(second.size());

  loader_.setSessionRandom(std::make_shared<SessionRandom>(11));
  QCoro::Task<QByteArray> firstLoad =
      loader_.loadAudio("US", CallsignPayload{first, PhonicType::Mixed});
  QCoro::Task<QByteArray> secondLoad =
      loader_.loadAudio("US", CallsignPayload{second, PhonicType::Mixed});
  // The second load is awaited first on purpose: if letters were drawn on awaiting, not on
  // starting, both lists would come out wrong.
  EXPECT_EQ(spoken(waitOrThrow(std::move(secondLoad))), secondExpected);
  EXPECT_EQ(spoken(waitOrThrow(std::move(firstLoad))), firstExpected);
}

TEST_F(AudioLoaderTest, OperatorVoiceSpellsIcaoWithoutDrawing) {
  addClips({"Global/ICAO/D.wav", "Global/ICAO/A.wav", "Global/Number/7.wav"});
  loader_.setSessionRandom(std::make_shared<SessionRandom>(11));
  // Both types that would otherwise leave ICAO are tried. The Global directory here has no
  // Location or Alphabet clips, so any other choice would change the list.
  for (const PhonicType type : {PhonicType::Location, PhonicType::Mixed}) {
    EXPECT_EQ(say("Global", CallsignPayload{"DA7d", type}),
              (QStringList{"Global/ICAO/D.wav", "Global/ICAO/A.wav", "Global/Number/7.wav",
                           "Global/ICAO/D.wav"}));
  }
  // A generator fresh from the same seed has the same phonic state, so the load took no draw from
  // it.
  EXPECT_EQ(loader_.sessionRandom()->phonic(), SessionRandom(11).phonic());
}

// The line of the one event logged at `level`, and its error text.
struct LoggedEvent {
  QString line;
  QString error;
  // Set when the event has lines beyond the message and the error text.
  bool hasTrace = false;
};
std::vector<LoggedEvent> eventsAt(const LogCapture& capture, LogLevel level) {
  std::vector<LoggedEvent> found;
  for (const LogOutputEvent& event : capture.events()) {
    if (event.level != level) continue;
    // value() gives an empty string past the end, so an event without an error line is still
    // recorded.
    found.push_back({event.lines.value(0), event.lines.value(1), event.lines.size() > 2});
  }
  return found;
}

TEST_F(AudioLoaderTest, MissingClipsFallBackOnceAndAreOtherwiseSilent) {
  // The blocks below share these files and run in order: a clip removed in one is missing in those
  // after it.
  addClips({"JP/ICAO/K.wav", "JP/Number/1.wav", "Global/Common/NR.wav"});
  {
    SCOPED_TRACE("location word from the accent's ICAO letter");
    LogCapture capture;
    EXPECT_EQ(say("JP", CallsignPayload{"K1", PhonicType::Location}),
              (QStringList{"JP/ICAO/K.wav", "JP/Number/1.wav"}));
    const auto warnings = eventsAt(capture, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0].line.toStdString(),
                AllOf(HasSubstr(" audio "),
                      HasSubstr(R"(msg="audio asset missing, using fallback" )"
                                R"(path="JP/Location/K.wav" fallback="JP/ICAO/K.wav")")));
    EXPECT_THAT(warnings[0].error.toStdString(),
                AllOf(HasSubstr("error: "), HasSubstr("assets/voice/JP/Location/K.wav")));
    EXPECT_TRUE(warnings[0].hasTrace);
    EXPECT_THAT(eventsAt(capture, LogLevel::Error), IsEmpty());
  }
  {
    SCOPED_TRACE("fallback missing too: the letter is left out");
    // JP/Location/K.wav never existed, so with its ICAO fallback gone the letter has no clip left.
    // The load still succeeds with the digit alone.
    removeClip("JP/ICAO/K.wav");
    LogCapture capture;
    EXPECT_EQ(say("JP", CallsignPayload{"K1", PhonicType::Location}),
              QStringList{"JP/Number/1.wav"});
    // The warning about trying the fallback comes out as before, and the error is logged in
    // addition to it.
    ASSERT_EQ(eventsAt(capture, LogLevel::Warning).size(), 1u);
    const auto errors = eventsAt(capture, LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].line.toStdString(),
                HasSubstr(R"(msg="audio asset and fallback missing" )"
                          R"(path="JP/Location/K.wav" fallback="JP/ICAO/K.wav")"));
    EXPECT_THAT(errors[0].error.toStdString(), HasSubstr("assets/voice/JP/ICAO/K.wav"));
    EXPECT_TRUE(errors[0].hasTrace);
    // An error line is followed by the context dump.
    EXPECT_TRUE(capture.lines().join(u'\n').contains(u"CONTEXT DUMP"));
  }
  {
    SCOPED_TRACE("accent phrase from the operator's voice");
    LogCapture capture;
    EXPECT_EQ(say("RU", CommonPayload{"NR.wav"}), QStringList{"Global/Common/NR.wav"});
    ASSERT_EQ(eventsAt(capture, LogLevel::Warning).size(), 1u);
    EXPECT_THAT(eventsAt(capture, LogLevel::Warning)[0].line.toStdString(),
                HasSubstr(R"(path="RU/Common/NR.wav" fallback="Global/Common/NR.wav")"));
  }
  {
    SCOPED_TRACE("the operator's own clips have no fallback");
    removeClip("Global/Common/NR.wav");
    LogCapture capture;
    // With nothing to play the result is empty; a missing clip does not throw.
    EXPECT_TRUE(waitOrThrow(loader_.loadAudio("Global", CommonPayload{"NR.wav"})).isEmpty());
    EXPECT_THAT(eventsAt(capture, LogLevel::Warning), IsEmpty());
    const auto errors = eventsAt(capture, LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].line.toStdString(),
                AllOf(HasSubstr(R"(msg="audio asset missing" path="Global/Common/NR.wav")"),
                      Not(HasSubstr("fallback="))));
  }
}

TEST_F(AudioLoaderTest, EmptyClipFileIsSilentAndMalformedOneFailsTheLoad) {
  addClips({"US/ICAO/A.wav"});
  // A file of zero bytes adds no sound and does not fail the load, unlike the cut-off one below.
  addFile("US/ICAO/K.wav", QByteArray());
  EXPECT_EQ(say("US", CallsignPayload{"KA", PhonicType::Standard}), QStringList{"US/ICAO/A.wav"});

  // Cutting at 40 bytes ends the file inside the 44-byte WAV header.
  addFile("US/ICAO/K.wav", pcm16ToWav("pcm").left(40));
  EXPECT_THAT(
      [&] {
        // A is a good clip and comes first, yet the whole load fails instead of returning the part
        // before K.
        say("US", CallsignPayload{"AK", PhonicType::Standard});
      },
      ::testing::ThrowsMessage<WavFormatError>(::testing::StrEq("Invalid WAV: File too small")));
}

TEST_F(AudioLoaderTest, AClipOfOddSizeLosesItsLastByteSoTheNextClipsStayAligned) {
  addClips({"US/ICAO/A.wav", "US/ICAO/B.wav", "JP/Number/1.wav"});
  // The clip text is 14 bytes, so '!' makes it 15. If that byte were kept, the next name would
  // read back as "!US/ICAO/B.wav"; dropping it restores the plain list.
  addFile("US/ICAO/K.wav", pcm16ToWav(clipOf("US/ICAO/K.wav") + '!'));
  addFile("Global/Number/1.wav", pcm16ToWav(clipOf("Global/Number/1.wav") + '!'));
  const struct {
    QString accent;
    QString text;
    QStringList files;
    // Empty when no warning about an odd size is expected.
    QString warned;  // the file named by the warning
  } cases[] = {
      {"US", "AKB", {"US/ICAO/A.wav", "US/ICAO/K.wav", "US/ICAO/B.wav"}, "US/ICAO/K.wav"},
      // The fallback clip is the file that was read, so the warning names it.
      {"US", "1A", {"Global/Number/1.wav", "US/ICAO/A.wav"}, "Global/Number/1.wav"},
      {"JP", "1", {"JP/Number/1.wav"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    LogCapture capture;
    EXPECT_EQ(say(c.accent, CallsignPayload{c.text, PhonicType::Standard}), c.files);
    const auto warnings = eventsAt(capture, LogLevel::Warning);
    std::vector<QString> oddSize;
    for (const LoggedEvent& event : warnings) {
      // The case with the fallback clip also logs a warning for the missing US/Number/1.wav, so
      // only the odd-size lines are counted.
      if (event.line.contains(u"odd size")) oddSize.push_back(event.line);
    }
    if (c.warned.isEmpty()) {
      EXPECT_THAT(oddSize, IsEmpty());
      continue;
    }
    ASSERT_EQ(oddSize.size(), 1u);
    // The quotes around the path make the match cover the full name.
    const std::string expected = R"(msg="audio clip data has an odd size, last byte dropped" )"
                                 R"(path=")" +
                                 c.warned.toStdString() + '"';
    EXPECT_THAT(oddSize[0].toStdString(), AllOf(HasSubstr(" audio "), HasSubstr(expected)));
  }
}

TEST(AudioFallbackPath, FallsBackToOperatorVoiceOrAccentIcaoOnce) {
  // Common, Number and ICAO clips fall back to the same path under Global, Location and Alphabet
  // clips to the accent's own ICAO letter. A Global path, an unknown group or a path with too few
  // parts has no fallback.
  const std::pair<QString, std::optional<QString>> cases[] = {
      {"RU/Common/NR.wav", "Global/Common/NR.wav"},
      {"US/Number/7.wav", "Global/Number/7.wav"},
      {"UK/ICAO/K.wav", "Global/ICAO/K.wav"},
      {"JP/Location/K.wav", "JP/ICAO/K.wav"},
      {"IN/Alphabet/D.wav", "IN/ICAO/D.wav"},
      {"US/Common/extra/X.wav", "Global/Common/extra/X.wav"},
      {"Global/Common/NR.wav", std::nullopt},
      {"Global/Location/K.wav", std::nullopt},
      {"US/Music/K.wav", std::nullopt},
      {"US/K.wav", std::nullopt},
      {"K.wav", std::nullopt},
  };
  for (const auto& [path, fallback] : cases) {
    EXPECT_EQ(fallbackAssetPath(path), fallback) << path.toStdString();
  }
}

TEST(AudioAccent, ByDxccEntity) {
  // The last four entries share one result: numbers without an accent of their own, zero and
  // negatives included, give "US".
  const std::pair<int, QString> cases[] = {
      {339, "JP"}, {177, "JP"}, {192, "JP"}, {54, "RU"},  {292, "RU"},
      {223, "UK"}, {1, "UK"},   {133, "UK"}, {324, "IN"}, {387, "IN"},
      {309, "IN"}, {291, "US"}, {999, "US"}, {0, "US"},   {-1, "US"},
  };
  for (const auto& [entity, accent] : cases) {
    EXPECT_EQ(obtainAccentByDxccId(entity), accent) << entity;
  }
  // With true as the first argument the entity is ignored: 339 gives "Global" here and "JP" in the
  // next line.
  EXPECT_EQ(obtainAssetDir(true, 339), "Global");
  EXPECT_EQ(obtainAssetDir(false, 339), "JP");
  EXPECT_EQ(obtainAssetDir(false, 999), "US");
}

// The committed voice set: a spelled callsign is the joined data of its clip files.
TEST(AudioLoaderAssets, SpellsFromTheCommittedVoiceClips) {
  ASSERT_FALSE(AssetStore::root().isEmpty());
  QList<QByteArray> clips;
  const QStringList paths = {"US/ICAO/K.wav", "US/Number/1.wav", "US/ICAO/A.wav",
                             "US/ICAO/B.wav", "US/ICAO/C.wav",   "US/Common/PORTABLE.wav",
                             "US/ICAO/P.wav"};
  for (const QString& path : paths) {
    QFile file(AssetStore::path("assets/voice/" + path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Each file is decoded on its own, so the comparison below shows that the loader joins bare
    // samples in spelling order, with no header bytes or gaps between clips.
    clips.append(wavToPcmSync(file.readAll()));
    EXPECT_FALSE(clips.last().isEmpty()) << path.toStdString();
  }
  LogCapture capture;
  AudioLoader loader;
  const QByteArray pcm =
      waitOrThrow(loader.loadAudio("US", CallsignPayload{"K1ABC/P", PhonicType::Standard}));
  EXPECT_EQ(pcm, concatUint8ListSync(clips));
  EXPECT_THAT(capture.lines(), IsEmpty());
}

}  // namespace
}  // namespace voxpile
