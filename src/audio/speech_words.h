// The words the operator speaks in a contact, and what a recognised utterance means for it.
//
// Callsigns are spelled in the ICAO alphabet and digits; reports and exchanges are digits, a US
// state or Canadian province spelled the same way, or a power ("one hundred", "kilowatt"). The
// words are lower case, as the recogniser's dictionary writes them.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace voxpile {

// What the operator did with the utterance, in the terms of the contact's commands.
enum class SpokenIntent {
  None,      // nothing the contact can use
  Cq,        // "CQ", "contest": calling CQ
  Exchange,  // a report or exchange, usually after the other station's callsign
  Tu,        // "thank you", "QRZ": closing the contact
  MyCall,    // the operator's own callsign alone
  HisCall,   // another station's callsign, without a report
  Again,     // "again": asking for a repeat
};

// An utterance mapped to what the contact needs.
struct SpokenContact {
  SpokenIntent intent = SpokenIntent::None;
  // The other station's callsign as spelled, e.g. "DL2XYZ"; empty when none was spoken.
  QString callsign;
  // The report and exchange, e.g. "59 014", "59 CA", "59 100"; empty when none was spoken.
  QString exchange;
  // The operator's own callsign was spoken.
  bool ownCallsign = false;

  bool operator==(const SpokenContact&) const = default;
};

// The character a spelled word stands for: 'D' for "delta", '9' for "niner"; none for any other
// word. Accepts both spellings where contesters write two ("alfa"/"alpha", "juliett"/"juliet",
// "x-ray"/"xray", "whiskey"/"whisky", "nine"/"niner").
std::optional<QChar> spelledCharacter(QStringView word);
// The ICAO word of a letter and the spoken word of a digit, one per character, in the spelling
// the recogniser's grammar uses ("alfa", "juliett", "x-ray", "nine"). Other characters (a "/" in
// a portable call) are left out.
QStringList spellCallsign(QStringView callsign);
// The spelling words of the grammar: the 26 ICAO words and the ten digits, with "niner".
const QStringList& spellingWords();

// The call a station is spoken by: the longest part of a portable or foreign-country call
// ("DL2XYZ" of "DL2XYZ/P" and of "F/DL2XYZ"), upper case.
QString baseCallsign(QStringView callsign);

// The meaning of the recognised `words` for an operator whose callsign is `stationCallsign` (a
// portable call "DL2XYZ/P" is heard by its base call). Pure: the same words always give the
// same contact.
SpokenContact interpretSpokenWords(const QStringList& words, QStringView stationCallsign);

}  // namespace voxpile
