// `voxpile --verify` on files exported from sessions the scripted operator worked through the real
// engine: an honest file is verified, an edited one is not, and a file that cannot be read says so.
#include "app/verify_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "contest_run/session_file_replay.h"
#include "contest_run/virtual_session.h"
#include "support/exported_session.h"
#include "support/recorded_messages.h"
#include "support/single_call_states.h"
#include "support/wait.h"
#include "training/session_log_writer.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::HasSubstr;
using ::testing::Not;
using Mistake = ScriptedOperator::Mistake;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome verifyBytes(const QByteArray& bytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"session.voxsession"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  file.close();
  QString out;
  QString err;
  QTextStream outStream(&out);
  QTextStream errStream(&err);
  const int status = verifySessionFile(path, outStream, errStream);
  return {status, out.toStdString(), err.toStdString()};
}

// A session of run mode with each kind of mistake, a duplicate among them, worked once for the
// whole suite.
const WorkedSession& withMistakes() {
  static const WorkedSession worked = workAndExport(
      {.durationMinutes = 10},
      {Mistake::WrongCallCharacter, Mistake::None, Mistake::WrongExchange, Mistake::Duplicate,
       Mistake::BustedCallCorrected},
      6);
  return worked;
}

QJsonObject jsonOf(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// The file as an editor who also rewrote the digest would leave it.
QByteArray resigned(QJsonObject json) {
  json.remove(u"digest"_s);
  const QByteArray canonical = QJsonDocument(json).toJson(QJsonDocument::Compact);
  json.insert(u"digest"_s,
              QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex()));
  return QJsonDocument(json).toJson();
}

TEST(VerifyCommand, AnHonestFileWithMistakesAndADuplicateIsVerified) {
  const WorkedSession& worked = withMistakes();
  const SessionFile& file = worked.file;
  // The file holds what the session claimed, mistakes and duplicate included.
  ASSERT_EQ(file.contacts.size(), 6);
  EXPECT_EQ(file.review.duplicateCount(), 1);
  EXPECT_NE(file.contacts[0].callsign, file.contacts[0].callsignCorrect);
  EXPECT_NE(file.contacts[2].exchange, file.contacts[2].exchangeCorrect);
  EXPECT_EQ(file.contacts[4].callsign, file.contacts[4].callsignCorrect) << "corrected in time";
  EXPECT_EQ(file.review.endReason(), u"stopped"_s);
  // Without recordings the file is of the first format, which every version reads.
  EXPECT_EQ(jsonOf(worked.bytes).value(u"formatVersion"_s).toInt(), 1);
  EXPECT_FALSE(jsonOf(worked.bytes).contains(u"recordings"_s));

  const Outcome outcome = verifyBytes(worked.bytes);
  EXPECT_EQ(outcome.status, kVerifiedStatus) << outcome.out << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("Session: CQ WPX, Run, Standard"));
  EXPECT_THAT(outcome.out, HasSubstr(u"Replayed: %1 contacts (1 duplicates), score %2"_s
                                         .arg(file.review.qsoCount())
                                         .arg(file.review.score())
                                         .toStdString()));
  EXPECT_THAT(outcome.out, HasSubstr("\nverified\n"));
}

// Search and pounce and the pile-up run their own machines and timings; a session of each, worked
// until its clock runs out, replays to the same log.
TEST(VerifyCommand, SessionsOfEveryModeReplayToTheirOwnLogUntilTheClockRunsOut) {
  for (const char* mode : {"search-and-pounce", "pileup"}) {
    SCOPED_TRACE(mode);
    const WorkedSession worked = workAndExport(
        {.modeId = QString::fromLatin1(mode), .difficultyId = u"advanced"_s, .durationMinutes = 2},
        {Mistake::WrongExchange}, 0);
    ASSERT_GE(worked.file.contacts.size(), 3);
    EXPECT_EQ(worked.file.review.endReason(), u"duration_elapsed"_s);
    const Outcome outcome = verifyBytes(worked.bytes);
    EXPECT_EQ(outcome.status, kVerifiedStatus) << outcome.out << outcome.err;
  }
}

// A slower machine than the replay's: every transition the session makes of itself (the station's
// answer, the next call, a retry) comes 120 ms late, and the operator presses Enter every 250 ms
// while typing, as the impatient contester does. Some of those presses fall between a
// transition's time here and its time in the replay, with half an exchange typed; the replay keeps
// them before the transition, where they did nothing.
TEST(VerifyCommand, ASessionWhoseOwnStepsCameLateAndWhoseKeysRaceThemVerifies) {
  SessionHarness h({.durationMinutes = 10});
  h.manager().setTransitionGate(
      [&h](std::function<void()> make) { h.scheduler().singleShot(120, std::move(make)); });
  h.start();
  // Types the next character of `text` (if any left) and presses Enter, every 250 ms, until `done`.
  const auto typeAndPressEnterUntil = [&h](const QString& text, const std::function<bool()>& done) {
    for (qsizetype press = 0; press < 200 && !done(); ++press) {
      if (press < text.size()) h.keys().type(text.mid(press, 1));
      h.keys().tap(Qt::Key_Return);
      h.advance(250);
    }
    return done();
  };
  for (int contact = 1; contact <= 6; ++contact) {
    SCOPED_TRACE(contact);
    const TrainingRunEvent station = h.answers().last();
    h.keys().type(station.callsign());
    ASSERT_TRUE(typeAndPressEnterUntil(
        {}, [&] { return stateAs<ReportMyExchange>(h.state()) != nullptr; }));
    h.keys().tap(Qt::Key_Space);
    h.settle();
    ASSERT_TRUE(typeAndPressEnterUntil(station.exchange(), [&] { return h.qsos().size() == contact; }));
  }
  h.stop();
  ASSERT_TRUE(h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 10'000));
  SessionLogWriter writer(h.database(), h.session().dxcc(), h.settings());
  const SessionFileRead read = waitOrThrow(writer.readSessionFile(h.reviews().last()));
  h.settle();
  ASSERT_TRUE(read.file.has_value()) << read.outcome.message.toStdString();
  ASSERT_EQ(read.file->contacts.size(), 6);

  const Outcome outcome = verifyBytes(read.file->encode());
  EXPECT_EQ(outcome.status, kVerifiedStatus) << outcome.out << outcome.err;
}

// The report and TU sent from the operator's recordings, both shorter than the generated messages.
const WorkedSession& withRecordings() {
  static const WorkedSession worked = [] {
    for (const auto& [message, pcm] : {std::pair{KeyerMessage::Exchange, tone(900, 200)},
                                       std::pair{KeyerMessage::Tu, tone(1100, 200)}}) {
      if (recordMessage(u"W1AW"_s, message, pcm)) throw std::runtime_error("cannot record");
    }
    WorkedSession session =
        workAndExport({.durationMinutes = 10}, {Mistake::None, Mistake::WrongExchange}, 5);
    forgetRecordings();
    return session;
  }();
  return worked;
}

// The replay sends what the session sent: the recordings it carries for the messages that went out
// recorded, the generated messages for the rest, whatever the verifying machine has recorded.
TEST(VerifyCommand, ASessionSentFromTheOperatorsRecordingsIsReplayedWithThemAndVerifies) {
  const WorkedSession& worked = withRecordings();
  ASSERT_EQ(worked.file.contacts.size(), 5);
  QStringList sent;
  for (const TrainingRunEvent& recording : worked.file.recordings) {
    sent.append(recording.keyerMessage());
  }
  EXPECT_EQ(sent, (QStringList{u"exchange"_s, u"tu"_s}));
  EXPECT_EQ(jsonOf(worked.bytes).value(u"formatVersion"_s).toInt(), 2);

  // Recorded since on the verifying machine: another report, and a CQ the session never sent.
  ASSERT_EQ(recordMessage(u"W1AW"_s, KeyerMessage::Exchange, tone(1300, 600)), std::nullopt);
  ASSERT_EQ(recordMessage(u"W1AW"_s, KeyerMessage::Cq, tone(1500, 300)), std::nullopt);
  QTemporaryDir folder;
  ListeningMixerEngine* engine = nullptr;
  VirtualSession session(
      {.folder = folder.path(),
       .makeEngine = [&engine](std::unique_ptr<AudioDevice> device, Scheduler& scheduler) {
         auto made = std::make_shared<ListeningMixerEngine>(std::move(device), scheduler);
         engine = made.get();
         return made;
       }});
  replaySessionFile(session, worked.file);
  QList<QByteArray> heard;
  for (const HeardClip& clip : engine->clips()) heard.append(clip.pcm);
  EXPECT_TRUE(heard == worked.heard) << heard.size() << " clips heard in the replay, "
                                     << worked.heard.size() << " in the session";

  const Outcome outcome = verifyBytes(worked.bytes);
  forgetRecordings();
  EXPECT_EQ(outcome.status, kVerifiedStatus) << outcome.out << outcome.err;
}

// A drill's difficulty and callers come from its plan, made from the mistakes of the session
// before it.
TEST(VerifyCommand, ADrillPlannedFromEarlierMistakesVerifies) {
  const WorkedSession worked = workAndExport(
      {.modeId = u"drill"_s, .difficultyId = u"advanced"_s, .durationMinutes = 3}, {}, 0,
      [](SessionHarness& h) {
        ScriptedOperator op(h);
        h.start();
        ASSERT_TRUE(op.awaitStation());
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(op.workContact(Mistake::WrongCallCharacter));
        h.stop();
        ASSERT_TRUE(h.advanceUntil([&] { return h.reviews().size() == 1; }, 10'000));
      });
  ASSERT_GE(worked.file.contacts.size(), 3);
  EXPECT_EQ(worked.file.review.metadata().modeId(), u"drill"_s);
  // Planned below the advanced calls the operator copied badly.
  EXPECT_NE(worked.file.review.metadata().difficultyId(), u"advanced"_s);
  const Outcome outcome = verifyBytes(worked.bytes);
  EXPECT_EQ(outcome.status, kVerifiedStatus) << outcome.out << outcome.err;
}

struct Edit {
  const char* what;
  std::function<void(QJsonObject&)> apply;
  bool resign;  // the editor also rewrote the digest
  std::vector<std::string> said;
  const WorkedSession& (*session)() = withMistakes;
};

QJsonArray editedArray(const QJsonObject& json, const QString& key,
                       const std::function<void(QJsonArray&)>& edit) {
  QJsonArray array = json.value(key).toArray();
  edit(array);
  return array;
}

// Logs contact `index` as it should have been: its `field` ("call" or "exchange") set to what
// was sent.
void makeRight(QJsonObject& json, qsizetype index, const QString& field) {
  json[u"contacts"_s] = editedArray(json, u"contacts"_s, [&](QJsonArray& contacts) {
    QJsonObject contact = contacts[index].toObject();
    contact[field] = contact[field + u"Correct"_s];
    contacts[index] = contact;
  });
}

// Puts `pcm` in place of the recording of `message`, compressed as the event log keeps it.
void replaceRecording(QJsonObject& json, const QString& message, const QByteArray& pcm) {
  json[u"recordings"_s] = editedArray(json, u"recordings"_s, [&](QJsonArray& recordings) {
    for (qsizetype i = 0; i < recordings.size(); ++i) {
      QJsonObject recording = recordings[i].toObject();
      if (recording.value(u"message"_s) != message) continue;
      recording[u"recording"_s] = QString::fromLatin1(qCompress(pcm).toBase64());
      recordings[i] = recording;
    }
  });
}

TEST(VerifyCommand, EveryKindOfEditFails) {
  const qint64 count = withMistakes().file.contacts.size();
  const std::string changed = "NOT verified: the file was changed after export";
  const std::vector<Edit> edits{
      {"a contact added",
       [](QJsonObject& json) {
         json[u"contacts"_s] = editedArray(json, u"contacts"_s, [](QJsonArray& contacts) {
           QJsonObject extra = contacts.last().toObject();
           extra[u"call"_s] = u"K9ZZ"_s;
           extra[u"callCorrect"_s] = u"K9ZZ"_s;
           contacts.append(extra);
         });
       },
       true,
       {u"the file has %1 contacts, the replay logged %2"_s.arg(count + 1).arg(count).toStdString()}},
      {"a wrong exchange made right",
       [](QJsonObject& json) { makeRight(json, 2, u"exchange"_s); },
       true,
       {"NOT verified: contact 3 differs"}},
      {"the score raised",
       [](QJsonObject& json) {
         QJsonObject review = json[u"review"_s].toObject();
         review[u"score"_s] = review[u"score"_s].toInteger() + 100;
         json[u"review"_s] = review;
       },
       true,
       {"NOT verified: the file claims a score of"}},
      {"the Enter that logged the last contact dropped",
       [](QJsonObject& json) {
         json[u"inputs"_s] = editedArray(json, u"inputs"_s, [](QJsonArray& inputs) {
           // The last key before the stop is the Enter that logged the last contact.
           for (qsizetype i = inputs.size() - 1; i >= 0; --i) {
             if (inputs[i].toObject().value(u"key"_s) == u"submit"_s) {
               inputs.removeAt(i);
               return;
             }
           }
         });
       },
       true,
       {u"the file has %1 contacts, the replay logged %2"_s.arg(count).arg(count - 1).toStdString()}},
      {"a key moved by a millisecond",
       [](QJsonObject& json) {
         json[u"inputs"_s] = editedArray(json, u"inputs"_s, [](QJsonArray& inputs) {
           QJsonObject input = inputs[1].toObject();
           input[u"elapsedMs"_s] = input[u"elapsedMs"_s].toInteger() + 1;
           inputs[1] = input;
         });
       },
       false,
       {changed}},
      {"a contact changed without a new digest",
       [](QJsonObject& json) { makeRight(json, 0, u"call"_s); },
       false,
       {changed, "NOT verified: contact 1 differs"}},
      {"a recording replaced",
       [](QJsonObject& json) { replaceRecording(json, u"tu"_s, tone(1200, 200)); },
       false,
       {changed},
       withRecordings},
      {"a recording made eight seconds longer",
       [](QJsonObject& json) { replaceRecording(json, u"exchange"_s, tone(900, 8'200)); },
       true,
       {"NOT verified: contact 1 differs"},
       withRecordings},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    QJsonObject json = jsonOf(edit.session().bytes);
    edit.apply(json);
    const Outcome outcome =
        verifyBytes(edit.resign ? resigned(json) : QJsonDocument(json).toJson());
    EXPECT_EQ(outcome.status, kNotVerifiedStatus) << outcome.out << outcome.err;
    for (const std::string& said : edit.said) EXPECT_THAT(outcome.out, HasSubstr(said));
    EXPECT_THAT(outcome.out, Not(HasSubstr("\nverified")));
    // A digest rewritten with the edit is not what gives it away.
    if (edit.resign) {
      EXPECT_THAT(outcome.out, Not(HasSubstr(changed)));
    }
  }
}

TEST(VerifyCommand, FilesThatCannotBeReadEndWithStatusTwoAndSayWhy) {
  const QByteArray honest = withMistakes().bytes;
  QJsonObject newer = jsonOf(honest);
  newer[u"formatVersion"_s] = SessionFile::kFormatVersion + 1;
  QJsonObject notRecording = jsonOf(honest);
  notRecording[u"recordings"_s] = QJsonArray{QJsonObject{{u"type"_s, u"answer"_s}}};
  QJsonObject notSession = jsonOf(honest);
  notSession[u"format"_s] = u"something-else"_s;
  QJsonObject damaged = jsonOf(honest);
  damaged[u"answers"_s] = u"none"_s;
  const struct {
    const char* what;
    QByteArray bytes;
    std::string said;
  } cases[] = {
      {"empty", {}, "the file is empty"},
      {"truncated", honest.left(honest.size() / 2), "cut short"},
      {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a Voxpile session file"},
      {"a JSON list", "[1, 2, 3]", "not a Voxpile session file"},
      {"another format", QJsonDocument(notSession).toJson(), "not a Voxpile session file"},
      {"a member of the wrong kind", resigned(damaged), "the file is damaged: \"answers\" is not a list"},
      {"a newer format version", resigned(newer),
       u"written by a newer version of Voxpile (session format %1)"_s
           .arg(SessionFile::kFormatVersion + 1)
           .toStdString()},
      {"a recording that is none", resigned(notRecording),
       "the file is damaged: an entry of \"recordings\" is not a recorded message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = verifyBytes(c.bytes);
    EXPECT_EQ(outcome.status, kUnreadableStatus) << outcome.out << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(c.said));
    EXPECT_THAT(outcome.out, Not(HasSubstr("verified")));
  }

  QString out;
  QString err;
  QTextStream outStream(&out);
  QTextStream errStream(&err);
  EXPECT_EQ(verifySessionFile(u"/no/such/file.voxsession"_s, outStream, errStream),
            kUnreadableStatus);
  EXPECT_THAT(err.toStdString(), HasSubstr("cannot read /no/such/file.voxsession"));
}

}  // namespace
}  // namespace voxpile
