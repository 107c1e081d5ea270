// The closed grammar the recogniser listens with during a contact: the spelling words, the
// common phrases of a contact, the operator's own callsign and the words of the operator's
// exchange in the session's contest.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "contest_type/my_exchange_plan.h"

namespace voxpile {

class ContestDefinition;
class DxccManager;

// A word and its phones (CMU ARPAbet, e.g. "K Y UW AA R Z IY" for "qrz").
struct SpeechPronunciation {
  QString word;
  QString phones;
};

struct SpeechGrammar {
  // The operator's callsign, upper case; empty when none is stored.
  QString stationCallsign;
  // The grammar in JSGF (see buildSpeechGrammar).
  QString jsgf;
  // Every word the grammar uses, each once.
  QStringList words;
};

// The grammar for an operator with `stationCallsign` (the stored callsign or the empty text)
// sending the exchange of `plan`: any sequence of callsigns (the operator's own as a whole), the
// report "five nine" with the exchange after it, "CQ", "contest", "QRZ", "thank you" and
// "again". Serials and zones are digits, a state or province one of its codes spelled, a power
// digits or "one hundred", "fifteen hundred", "kilowatt".
SpeechGrammar buildSpeechGrammar(const QString& stationCallsign, const MyExchangePlan& plan);
// The same with the plan `contest` gives the station (ARRL DX: a state or province in the US and
// Canada, a power elsewhere). `dxcc` must be loaded.
SpeechGrammar buildSpeechGrammar(const QString& stationCallsign, const ContestDefinition& contest,
                                 const DxccManager& dxcc);

// Pronunciations of the grammar's words that the model's dictionary may lack ("juliett" with two
// t, the Q-code "qrz", "cq" spoken as letters).
const QList<SpeechPronunciation>& grammarPronunciations();

}  // namespace voxpile
