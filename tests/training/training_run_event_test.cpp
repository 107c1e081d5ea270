/*
 * Checks how a run event turns into JSON text and back, for answers and for recorded keyer
 * messages. Each round trip builds an event through a factory, encodes it and decodes the text,
 * and the result must equal the start. The exact text is compared too, so key names, key order and
 * compact spacing are all fixed. Absent or null keys fall back to defaults, while a value of the
 * wrong kind must throw RecordDecodeError.
 */
#include "training/training_run_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "training/contest_answer.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Malformed text gives a null document, whose object is empty, so a mistyped literal would decode
// to the defaults instead of stopping here.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(TrainingRunEventTest, AnAnswerIsWrittenWithItsSixKeysInOrder) {
  const ContestAnswer answer(u"W1AW"_s, u"5\"9"_s, {u"W1AW"_s, u"K2XX"_s}, TrainingMode::Pileup);
  const TrainingRunEvent event = TrainingRunEvent::fromAnswer(12345, answer);
  EXPECT_EQ(event.encode(),
            uR"({"elapsedMs":12345,"type":"answer","callsign":"W1AW","exchange":"5\"9",)"
            uR"("pileupCallsigns":["W1AW","K2XX"],"modeId":"pileup"})"_s);
  EXPECT_EQ(TrainingRunEvent::decode(event.encode()), event);
  EXPECT_EQ(TrainingRunEvent::fromJson(event.toJson()), event);
  EXPECT_EQ(event.toJson().size(), 6);
}

TEST(TrainingRunEventTest, MissingOrNullKeysTakeTheirDefaults) {
  for (const char* json : {"{}", R"({"elapsedMs":null,"type":null,"callsign":null,"exchange":null,)"
                                 R"("pileupCallsigns":null,"modeId":null})"}) {
    SCOPED_TRACE(json);
    const TrainingRunEvent event = TrainingRunEvent::fromJson(object(json));
    EXPECT_EQ(event.elapsedMs(), 0);
    EXPECT_EQ(event.type(), u"answer"_s);
    EXPECT_EQ(event.callsign(), QString());
    EXPECT_EQ(event.exchange(), QString());
    EXPECT_TRUE(event.pileupCallsigns().isEmpty());
    EXPECT_EQ(event.modeId(), QString());
  }
  // Keys the program does not know are ignored.
  EXPECT_EQ(TrainingRunEvent::fromJson(object(R"({"callsign":"K1ABC","extra":[1]})")).callsign(),
            u"K1ABC"_s);
}

TEST(TrainingRunEventTest, ValuesOfTheWrongKindFailToDecode) {
  // Null is accepted for a whole key but not for an entry inside the callsign list, and 1.5 is
  // refused rather than rounded.
  for (const char* json : {
           R"({"elapsedMs":"12"})",
           R"({"elapsedMs":1.5})",
           R"({"elapsedMs":true})",
           R"({"type":1})",
           R"({"callsign":["W1AW"]})",
           R"({"exchange":5})",
           R"({"pileupCallsigns":"W1AW"})",
           R"({"pileupCallsigns":["W1AW",7]})",
           R"({"pileupCallsigns":["W1AW",null]})",
           R"({"modeId":{}})",
       }) {
    SCOPED_TRACE(json);
    EXPECT_THROW(TrainingRunEvent::fromJson(object(json)), RecordDecodeError);
  }
  // The last two are valid JSON whose top level is not an object.
  for (const QString& text : {u"not json"_s, u"[]"_s, u"\"answer\""_s}) {
    EXPECT_THROW(TrainingRunEvent::decode(text), RecordDecodeError) << text.toStdString();
  }
}

TEST(TrainingRunEventTest, AKeyerMessageCarriesItsRecordingCompressed) {
  // Half a second of a steady tone: zlib shrinks it far below its raw size.
  QByteArray pcm;
  // The wave is 24 samples high and 24 low, so 12000 samples hold 250 equal cycles and take 24000
  // bytes.
  for (int i = 0; i < 12000; ++i) {
    const qint16 sample = qint16((i % 48) < 24 ? 9000 : -9000);
    pcm.append(reinterpret_cast<const char*>(&sample), 2);
  }
  const TrainingRunEvent event = TrainingRunEvent::fromKeyerMessage(2500, u"cq"_s, pcm);
  const QString text = event.encode();
  EXPECT_TRUE(text.startsWith(uR"({"elapsedMs":2500,"type":"keyer","callsign":"","exchange":"",)"
                              uR"("pileupCallsigns":[],"modeId":"","message":"cq","recording":")"_s))
      << text.left(80).toStdString();
  // The whole text, JSON keys included, must stay under 24000 / 4 = 6000 characters, although
  // base64 adds a third to the compressed bytes.
  EXPECT_LT(text.size(), pcm.size() / 4);
  const TrainingRunEvent decoded = TrainingRunEvent::decode(text);
  EXPECT_EQ(decoded, event);
  EXPECT_EQ(decoded.recording(), pcm);
  EXPECT_EQ(decoded.keyerMessage(), u"cq"_s);

  // Being well-formed base64 is not enough: the second recording has only base64 characters and
  // must still be refused.
  for (const char* json : {R"({"type":"keyer","message":"cq","recording":"not base64!"})",
                           R"({"type":"keyer","message":"cq","recording":"AAAAAQ=="})",
                           R"({"type":"keyer","message":"cq","recording":7})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(TrainingRunEvent::fromJson(object(json)), RecordDecodeError);
  }
}

}  // namespace
}  // namespace voxpile
