// The operator's inputs and the station's settings as the event log keeps them: their JSON text,
// read back exactly, and strict about what the program never writes.
#include "training/operator_input_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "training/record_decode_error.h"
#include "training/session_station_record.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Events and station settings are turned into JSON text and back, and damaged texts must be
// refused with a RecordDecodeError. The input events are compared with their complete text, which
// fixes the order of the keys as well as the values. The refusal cases each spoil one thing in an
// otherwise plausible record, so a decoder that filled in a default would fail. The station record
// is instead spoiled by editing text it has just written, which keeps those cases in step with the
// encoder.
TEST(OperatorInputEventTest, EachKindIsWrittenWithItsKeysInOrderAndReadBack) {
  // The second row needs its quote escaped in the JSON. The third starts from a null QString,
  // which is written as "" and must still compare equal when read back as an empty text.
  const struct {
    OperatorInputEvent event;
    QString json;
  } cases[] = {
      {OperatorInputEvent::key(1250, u"submit"_s, 4),
       uR"({"elapsedMs":1250,"type":"key","key":"submit","turn":4})"_s},
      {OperatorInputEvent::entry(900, u"call"_s, u"K1\"AB"_s),
       uR"({"elapsedMs":900,"type":"entry","field":"call","text":"K1\"AB"})"_s},
      {OperatorInputEvent::entry(0, u"exchange"_s, QString()),
       uR"({"elapsedMs":0,"type":"entry","field":"exchange","text":""})"_s},
      {OperatorInputEvent::stop(600000, u"duration_elapsed"_s, 87),
       uR"({"elapsedMs":600000,"type":"stop","reason":"duration_elapsed","turn":87})"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    EXPECT_EQ(c.event.encode(), c.json);
    EXPECT_EQ(OperatorInputEvent::decode(c.json), c.event);
    EXPECT_TRUE(OperatorInputEvent::isInputType(c.event.type()));
  }
  // The log holds "answer" events too, and they must not be taken for the operator's inputs.
  EXPECT_FALSE(OperatorInputEvent::isInputType(u"answer"));
}

// Missing keys, wrong types and unknown names are all errors here, not values to be guessed. The
// last text is valid JSON but an array, not an object.
TEST(OperatorInputEventTest, WhatTheProgramNeverWritesDoesNotDecode) {
  for (const char* json : {
           R"({"type":"key","key":"submit","turn":0})",                    // no time
           R"({"elapsedMs":1.5,"type":"key","key":"submit","turn":0})",    // not a whole number
           R"({"elapsedMs":1,"type":"key","key":"submit"})",               // no turn
           R"({"elapsedMs":1,"type":"answer","callsign":"K1ABC"})",        // not an input
           R"({"elapsedMs":1,"type":"key","turn":0})",                     // no key
           R"({"elapsedMs":1,"type":"entry","field":"rst","text":"59"})",  // no such field
           R"({"elapsedMs":1,"type":"entry","field":"call"})",             // no text
           R"({"elapsedMs":1,"type":"stop","reason":7,"turn":0})",         // reason not a text
           R"([1])",
       }) {
    SCOPED_TRACE(json);
    EXPECT_THROW(OperatorInputEvent::decode(QString::fromUtf8(json)), RecordDecodeError);
  }
}

TEST(SessionStationRecordTest, ReadsBackWhatItWroteAndRefusesUnknownBandConditions) {
  SessionStationRecord record;
  record.stationCallsign = u"DL1ABC"_s;
  record.stationExchangeJson = uR"({"zone":"14"})"_s;
  record.phonicTypeIndex = 2;
  record.durationMinutes = 60;
  // Starting from all off, the two flags set next are the whole list expected in the text.
  record.band = BandConditions::allOff();
  record.band.qsb = true;
  record.band.receiverFilter = true;
  const QString text = record.encode();
  // The closing bracket is part of the match, so a further condition in the list would fail.
  EXPECT_THAT(text.toStdString(),
              ::testing::HasSubstr(R"("bandConditions":["qsb","receiver_filter"])"));
  EXPECT_EQ(SessionStationRecord::decode(text), record);

  // Each damaged text starts from its own copy, so it carries a single fault.
  QString unknown = text;
  // Were the name not found, the text would stay valid, decode, and fail the check below.
  unknown.replace(u"\"qsb\""_s, u"\"aurora\""_s);
  EXPECT_THROW(SessionStationRecord::decode(unknown), RecordDecodeError);
  QString noCallsign = text;
  // Renaming the key leaves the record without a station callsign. The quotes keep the match to
  // the whole key.
  noCallsign.replace(u"\"stationCallsign\""_s, u"\"callsign\""_s);
  EXPECT_THROW(SessionStationRecord::decode(noCallsign), RecordDecodeError);
}

}  // namespace
}  // namespace voxpile
