#include "audio/speech_grammar.h"

#include <gtest/gtest.h>

#include "audio/speech_recognizer.h"
#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "support/wait.h"

namespace voxpile {
namespace {

TEST(SpeechGrammar, HoldsTheExchangeTheStationSendsInItsContest) {
  TestDxcc dxcc;
  const ContestDefinition& arrl = ContestRegistry::byId(u"ARRL-DX");
  // In ARRL DX a US station sends its state (Connecticut lies in call area 1), a DX station its
  // power.
  const SpeechGrammar us = buildSpeechGrammar(QStringLiteral("W1AW"), arrl, dxcc.manager());
  EXPECT_TRUE(us.jsgf.contains(u"charlie tango")) << us.jsgf.toStdString();
  EXPECT_FALSE(us.words.contains(u"kilowatt"));
  const SpeechGrammar dx = buildSpeechGrammar(QStringLiteral("DL2XYZ"), arrl, dxcc.manager());
  EXPECT_TRUE(dx.words.contains(u"kilowatt"));
  EXPECT_TRUE(dx.words.contains(u"hundred"));
  EXPECT_FALSE(dx.jsgf.contains(u"charlie tango"));
  // Zones and serials are digits alone.
  const SpeechGrammar wpx =
      buildSpeechGrammar(QStringLiteral("DL2XYZ"), ContestRegistry::byId(u"CQ-WPX"), dxcc.manager());
  EXPECT_FALSE(wpx.words.contains(u"kilowatt"));
  EXPECT_TRUE(wpx.words.contains(u"niner"));
}

TEST(SpeechGrammar, TheOwnCallIsOnePathSpelledFromItsBaseCall) {
  const MyExchangePlan& plan = MyExchangePlan::serialOnlyPlan();
  EXPECT_TRUE(buildSpeechGrammar(QStringLiteral("dl2xyz/p"), plan)
                  .jsgf.contains(u"<own> = delta lima two x-ray yankee zulu;"));
  EXPECT_FALSE(buildSpeechGrammar(QString(), plan).jsgf.contains(u"<own>"));
}

// The decoder compiles the grammar of every contest, for stations in and outside the US and
// Japan, and knows how to say every word of it.
TEST(SpeechGrammar, EveryContestsGrammarIsUsableByTheDecoder) {
  TestDxcc dxcc;
  auto recognizer = waitOrThrow(SpeechRecognizer::create());
  for (const ContestDefinition* contest : ContestRegistry::all()) {
    for (const QString& station : {QStringLiteral("K1ABC"), QStringLiteral("JA1XYZ"),
                                  QStringLiteral("DL2XYZ/P"), QString()}) {
      EXPECT_NO_THROW(
          waitOrThrow(recognizer->setGrammar(buildSpeechGrammar(station, *contest, dxcc.manager()))))
          << contest->id().toStdString() << " for " << station.toStdString();
    }
  }
}

}  // namespace
}  // namespace voxpile
