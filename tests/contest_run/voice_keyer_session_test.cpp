// The operator's recorded messages on the air: sent in place of the generated ones, kept in the
// session's event log, and sent again by a replay whatever was recorded since.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorded_messages.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"
#include "training/training_run_event.h"

namespace voxpile {
namespace {

void record(const QString& callsign, KeyerMessage message, const QByteArray& pcm) {
  ASSERT_EQ(recordMessage(callsign, message, pcm), std::nullopt);
}

// Presses `key` and returns the first clip it sends.
QByteArray send(SessionHarness& h, int key) {
  const qsizetype heard = h.heard().size();
  h.keys().tap(key);
  EXPECT_TRUE(h.advanceUntil([&] { return h.heard().size() > heard; }, 10'000));
  return h.heard().size() > heard ? h.heard().at(heard).pcm : QByteArray();
}

QList<TrainingRunEvent> keyerEvents(const QList<TrainingRunEvent>& events) {
  QList<TrainingRunEvent> keyed;
  for (const TrainingRunEvent& event : events) {
    if (event.type() == TrainingRunEvent::kKeyerType) keyed.append(event);
  }
  return keyed;
}

class VoiceKeyerSessionTest : public ::testing::Test {
 protected:
  void TearDown() override { forgetRecordings(); }
};

TEST_F(VoiceKeyerSessionTest, RecordedMessagesAreSentLoggedAndReplayed) {
  SessionHarness h;  // CQ WPX: the exchange is the serial number alone
  const QByteArray cq = tone(700, 600);
  const QByteArray report = tone(900, 300);
  record(QStringLiteral("W1AW"), KeyerMessage::Cq, cq);
  record(QStringLiteral("W1AW"), KeyerMessage::Exchange, report);
  h.start();
  const QString firstRun = h.runId();

  EXPECT_EQ(send(h, Qt::Key_F1), cq);
  EXPECT_EQ(send(h, Qt::Key_F1), cq);
  // The recorded report, then the serial number spelled as it is generated.
  EXPECT_EQ(send(h, Qt::Key_F2), report + h.operatorClip({QStringLiteral("001")}));
  // Not recorded: generated as before.
  EXPECT_EQ(send(h, Qt::Key_F3), h.operatorClip({QStringLiteral("TU_QRZ.wav")}));

  // Each recording is logged once, when it is first sent.
  const QList<TrainingRunEvent> keyed = keyerEvents(h.events());
  ASSERT_EQ(keyed.size(), 2);
  EXPECT_EQ(keyed[0].keyerMessage(), QStringLiteral("cq"));
  EXPECT_EQ(keyed[0].recording(), cq);
  EXPECT_EQ(keyed[1].keyerMessage(), QStringLiteral("exchange"));
  EXPECT_EQ(keyed[1].recording(), report);
  h.stop();
  ASSERT_TRUE(h.advanceUntil([&] { return h.reviews().size() == 1; }, 5'000));
  QStringList types;
  for (const EventLogTableData& row : h.eventRows(firstRun)) {
    types.append(row.eventType);
    if (row.eventType == TrainingRunEvent::kKeyerType) {
      const TrainingRunEvent stored = TrainingRunEvent::decode(row.payload);
      EXPECT_EQ(stored.recording(), stored.keyerMessage() == QStringLiteral("cq") ? cq : report);
    }
  }
  EXPECT_EQ(types.count(QStringLiteral("keyer")), 2);
  EXPECT_GE(types.count(QStringLiteral("answer")), 1);

  // Recorded anew and a TU added since: the replay sends what the session sent then.
  record(QStringLiteral("W1AW"), KeyerMessage::Cq, tone(1100, 400));
  record(QStringLiteral("W1AW"), KeyerMessage::Tu, tone(1300, 400));
  h.settings().setPendingReplayRunId(firstRun);
  h.start();
  ASSERT_EQ(h.manager().answerSourceLabel(), QStringLiteral("recorded-replay"));
  EXPECT_EQ(send(h, Qt::Key_F1), cq);
  EXPECT_EQ(send(h, Qt::Key_F3), h.operatorClip({QStringLiteral("TU_QRZ.wav")}));
  h.stop();
  h.advance(2'000);

  // A live session takes the recordings as they are now.
  h.start();
  EXPECT_EQ(send(h, Qt::Key_F1), tone(1100, 400));
  EXPECT_EQ(send(h, Qt::Key_F3), tone(1300, 400));
  h.stop();
  EXPECT_THAT(h.unhandledErrors(), ::testing::IsEmpty());
}

// A replay whose stations come from its seed alone (its event log holds no answers) sends no
// recording the session did not send either.
TEST_F(VoiceKeyerSessionTest, AReplayWithoutAnEventLogSendsTheGeneratedMessages) {
  record(QStringLiteral("W1AW"), KeyerMessage::Cq, tone(700, 600));
  SessionHarness h;
  h.settings().setPendingReplayRunId(QStringLiteral("a-session-without-an-event-log"));
  h.start();
  ASSERT_EQ(h.manager().answerSourceLabel(), QStringLiteral("seed-replay"));
  EXPECT_EQ(send(h, Qt::Key_F1), h.operatorClip({QStringLiteral("CQ.wav"), QStringLiteral("W1AW")}));
  EXPECT_TRUE(keyerEvents(h.events()).isEmpty());
  h.stop();
}

TEST_F(VoiceKeyerSessionTest, ARecordingOfAnotherCallsignIsNotSent) {
  record(QStringLiteral("W1AW/P"), KeyerMessage::Cq, tone(700, 600));
  record(QStringLiteral("K1ABC"), KeyerMessage::MyCall, tone(700, 600));
  SessionHarness h;
  h.start();
  EXPECT_EQ(send(h, Qt::Key_F1), h.operatorClip({QStringLiteral("CQ.wav"), QStringLiteral("W1AW")}));
  EXPECT_EQ(send(h, Qt::Key_F4), h.operatorClip({QStringLiteral("W1AW")}));
  EXPECT_TRUE(keyerEvents(h.events()).isEmpty());
  h.stop();
}

TEST_F(VoiceKeyerSessionTest, AFixedExchangeIsTheRecordingAloneAndFollowsHisCall) {
  SessionHarness h({.contestId = QStringLiteral("CQ-WW-SSB")});
  const QByteArray exchange = tone(800, 500);
  record(QStringLiteral("W1AW"), KeyerMessage::Exchange, exchange);
  h.start();
  EXPECT_EQ(send(h, Qt::Key_F2), exchange);
  // The semicolon sends his call spelled, then the recorded exchange.
  const QString call = h.answers().last().callsign();
  h.retype(h.callField(), call);
  EXPECT_EQ(send(h, Qt::Key_Semicolon), h.operatorClip({call}) + exchange);
  h.stop();
}

TEST_F(VoiceKeyerSessionTest, TheReportAndTheClosingTuAreSentFromTheRecordingsToo) {
  const QByteArray report = tone(900, 300);
  const QByteArray thanks = tone(1200, 400);
  record(QStringLiteral("W1AW"), KeyerMessage::Exchange, report);
  record(QStringLiteral("W1AW"), KeyerMessage::Tu, thanks);
  SessionHarness h;
  ScriptedOperator op(h);
  h.start();
  ASSERT_TRUE(op.awaitStation());
  const qsizetype before = h.heard().size();
  const std::optional<ScriptedOperator::Contact> contact = op.workContact();
  ASSERT_TRUE(contact.has_value());
  QList<QByteArray> mine;
  for (qsizetype i = before; i < h.heard().size(); ++i) {
    mine.append(h.heard().at(i).pcm);
  }
  // His call, the recorded report and the serial number of the first contact; later the TU.
  EXPECT_TRUE(mine.contains(h.operatorClip({contact->call}) + report +
                            h.operatorClip({QStringLiteral("001")})));
  EXPECT_TRUE(mine.contains(thanks));
  EXPECT_EQ(keyerEvents(h.events()).size(), 2);
  h.stop();
}

}  // namespace
}  // namespace voxpile
