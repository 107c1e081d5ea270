/*
 * Checks how recognised words become a contact and how a callsign becomes words. A table of
 * utterances runs through the interpreter with one fixed operator call, and results are compared
 * as text, so a mismatch prints every field. Further tests vary the operator's call and take each
 * spelling word back to its character.
 */
#include "audio/speech_words.h"

#include <gtest/gtest.h>

#include "audio/spoken_contact_text.h"

namespace voxpile {

namespace {

using testing::describe;

struct WordsCase {
  const char* said;
  // Fields in order: intent, the other station's call, exchange, and whether the operator's own
  // call was heard. The own call sets only the flag, so "delta lima two x-ray yankee zulu" expects
  // an empty call and true.
  SpokenContact expected;
};

// The operator is DL2XYZ in every case.
const WordsCase kCases[] = {
    {"delta lima two x-ray yankee zulu", {SpokenIntent::MyCall, "", "", true}},
    {"kilo one alfa bravo charlie", {SpokenIntent::HisCall, "K1ABC", "", false}},
    {"five nine zero one four", {SpokenIntent::Exchange, "", "59 014", false}},
    {"you're five nine one four", {SpokenIntent::Exchange, "", "59 14", false}},
    {"kilo one alfa bravo charlie five nine zero two three",
     {SpokenIntent::Exchange, "K1ABC", "59 023", false}},
    {"kilo one alfa bravo charlie you're five nine zero two three",
     {SpokenIntent::Exchange, "K1ABC", "59 023", false}},
    {"sierra five seven lima mike five nine one two niner",
     {SpokenIntent::Exchange, "S57LM", "59 129", false}},
    // Digits alone are an exchange; after spelling, without a report, part of the callsign.
    {"zero one four", {SpokenIntent::Exchange, "", "014", false}},
    // "five nine" inside a callsign is not a report: it follows a digit there.
    {"oscar kilo one five nine alfa", {SpokenIntent::HisCall, "OK159A", "", false}},
    {"five nine charlie alfa", {SpokenIntent::Exchange, "", "59 CA", false}},
    {"roger five nine one hundred", {SpokenIntent::Exchange, "", "59 100", false}},
    {"five nine fifteen hundred watts", {SpokenIntent::Exchange, "", "59 1500", false}},
    {"you're five nine kilowatt", {SpokenIntent::Exchange, "", "59 1000", false}},
    {"five nine one thousand five hundred", {SpokenIntent::Exchange, "", "59 1500", false}},
    {"thank you", {SpokenIntent::Tu, "", "", false}},
    {"qrz", {SpokenIntent::Tu, "", "", false}},
    {"thank you delta lima two x-ray yankee zulu qrz", {SpokenIntent::Tu, "", "", true}},
    // The other station's call and the operator's own, run together without a pause.
    {"thank you kilo one alfa bravo charlie delta lima two x-ray yankee zulu qrz",
     {SpokenIntent::Tu, "K1ABC", "", true}},
    {"cq contest cq contest delta lima two x-ray yankee zulu", {SpokenIntent::Cq, "", "", true}},
    {"again", {SpokenIntent::Again, "", "", false}},
    {"papa alfa three again", {SpokenIntent::Again, "PA3", "", false}},
    {"alpha juliet one xray whisky", {SpokenIntent::HisCall, "AJ1XW", "", false}},
    {"Delta LIMA two", {SpokenIntent::HisCall, "DL2", "", false}},
    {"", {SpokenIntent::None, "", "", false}},
    {"contest", {SpokenIntent::Cq, "", "", false}},
};

TEST(InterpretSpokenWords, MapsUtterancesToTheContact) {
  for (const WordsCase& c : kCases) {
    // Skipping empty parts turns the empty utterance into a list of no words, not a list holding
    // one empty word.
    const QStringList words = QString::fromUtf8(c.said).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(describe(interpretSpokenWords(words, u"dl2xyz")), describe(c.expected))
        << "said: " << c.said;
  }
}

TEST(InterpretSpokenWords, TheOwnCallIsKnownByItsBaseCallAndOnlyWhenThereIsOne) {
  const QStringList words{"delta", "lima", "two", "x-ray", "yankee", "zulu"};
  // With no operator call there is nothing to match, so the same six words must count as another
  // station's call and leave the flag false.
  EXPECT_EQ(describe(interpretSpokenWords(words, u"")),
            describe({SpokenIntent::HisCall, "DL2XYZ", "", false}));
  // A portable suffix, a country prefix, and lower case with padding must all reduce to DL2XYZ
  // before the comparison.
  for (const auto station : {u"DL2XYZ/P", u"F/DL2XYZ", u" dl2xyz "}) {
    EXPECT_EQ(describe(interpretSpokenWords(words, station)),
              describe({SpokenIntent::MyCall, "", "", true}));
  }
}

TEST(SpellCallsign, SpellsInTheGrammarsWordsAndReadsBack) {
  // The slash has no spoken word and is dropped: eight characters give seven words.
  EXPECT_EQ(spellCallsign(u"ja1xyz/9"),
            (QStringList{"juliett", "alfa", "one", "x-ray", "yankee", "zulu", "nine"}));
  // Every grammar word reads back as a letter or digit, and all 36 characters are covered.
  QString covered;
  for (const QString& word : spellingWords()) {
    const auto character = spelledCharacter(word);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(character.has_value()) << word.toStdString();
    // Counts a character once even if several words spell it, so the final size is the number of
    // distinct characters: 26 letters plus 10 digits.
    if (!covered.contains(*character)) covered += *character;
  }
  EXPECT_EQ(covered.size(), 36);
  // "hundred" has a meaning in an exchange, where "one hundred" gives 100, but it stands for no
  // single character.
  EXPECT_FALSE(spelledCharacter(u"hundred").has_value());
}

}  // namespace
}  // namespace voxpile
