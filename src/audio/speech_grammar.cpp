#include "audio/speech_grammar.h"

#include <QRegularExpression>
#include <algorithm>

#include "audio/speech_words.h"
#include "contest_type/contest_definition.h"
#include "contest_type/received_exchange.h"

namespace voxpile {
namespace {

QString alternatives(const QStringList& words) { return words.join(QStringLiteral(" | ")); }

// `rule` once, then up to `optional` more times.
QString repeated(const QString& rule, int optional) {
  QString text = rule;
  for (int i = 0; i < optional; ++i) text += " [" + rule + "]";
  return text;
}

// Digits of the largest value a numeric field takes, or of its padding when that is wider.
int digitsOf(const StationExchangeField& field) {
  const int widest = field.max() ? static_cast<int>(QString::number(*field.max()).size()) : 4;
  return std::max(widest, field.padWidth());
}

// The spoken form of one value of the operator's exchange.
QString fieldRule(const StationExchangeField& field) {
  if (field.key() == u"power") {
    // Watts as digits, or as they are said: "one hundred", "fifteen hundred", "kilowatt".
    return "((" + repeated(QStringLiteral("<digit>"), 3) +
           ") | <digit> hundred | fifteen hundred | <digit> thousand [<digit> hundred] | "
           "[one] kilowatt) [watts]";
  }
  if (field.numeric()) return repeated(QStringLiteral("<digit>"), digitsOf(field) - 1);
  if (field.key() == u"stateProvince") {
    QStringList codes(arrlStateProvinceCodes().begin(), arrlStateProvinceCodes().end());
    codes.sort();
    QStringList spoken;
    for (const QString& code : codes) spoken.append(spellCallsign(code).join(u' '));
    return "(" + alternatives(spoken) + ")";
  }
  return QStringLiteral("<letter> <letter> [<letter>]");
}

QString exchangeRule(const MyExchangePlan& plan) {
  if (plan.serialOnly() || plan.fields().isEmpty()) {
    return repeated(QStringLiteral("<digit>"), std::max(plan.serialWidth(), 4) - 1);
  }
  QStringList parts;
  for (const StationExchangeField& field : plan.fields()) parts.append(fieldRule(field));
  return parts.join(u' ');
}

// The words of a grammar's rules, each once, in the order they first appear.
QStringList wordsOf(const QString& rules) {
  static const QRegularExpression kSeparators(QStringLiteral(R"([\s|()\[\];=+*]+)"));
  QStringList words;
  for (const QString& rule : rules.split(u'\n', Qt::SkipEmptyParts)) {
    const QString alternatives = rule.section(u'=', 1);
    for (const QString& token : alternatives.split(kSeparators, Qt::SkipEmptyParts)) {
      if (!token.startsWith(u'<') && !words.contains(token)) {
        words.append(token);
      }
    }
  }
  return words;
}

}  // namespace

SpeechGrammar buildSpeechGrammar(const QString& stationCallsign, const MyExchangePlan& plan) {
  SpeechGrammar grammar;
  grammar.stationCallsign = stationCallsign.trimmed().toUpper();
  const QStringList& spelling = spellingWords();
  // spellingWords() lists the 26 letters, then the digits.
  const QStringList letters = spelling.mid(0, 26);
  const QStringList digits = spelling.mid(26);
  QString rules = "<letter> = " + alternatives(letters) + ";\n" +
                  "<digit> = " + alternatives(digits) + ";\n";
  // A callsign: a prefix of one or two characters (a letter first, or a digit and a letter, or
  // three as in 3DA), the call area's digits and a suffix of one to four letters.
  rules += QStringLiteral(
      "<call> = (<letter> [<letter> | <digit>] | <digit> <letter> [<letter>]) <digit> [<digit>] "
      "<letter> [<letter>] [<letter>] [<letter>];\n");
  rules += "<report> = [you're | roger] five (nine | niner) [" + exchangeRule(plan) + "];\n";
  QStringList parts{QStringLiteral("<call>"), QStringLiteral("<report>"), QStringLiteral("cq"),
                    QStringLiteral("contest"), QStringLiteral("qrz"), QStringLiteral("thank you"),
                    QStringLiteral("again")};
  const QStringList own = spellCallsign(baseCallsign(grammar.stationCallsign));
  if (!own.isEmpty()) {
    // The operator's own callsign as one path: it is said most often, and heard best whole.
    rules += "<own> = " + own.join(u' ') + ";\n";
    parts.prepend(QStringLiteral("<own>"));
  }
  rules += "public <utterance> = (" + alternatives(parts) + ")+;\n";
  grammar.words = wordsOf(rules);
  grammar.jsgf = "#JSGF V1.0;\ngrammar contact;\n" + rules;
  return grammar;
}

SpeechGrammar buildSpeechGrammar(const QString& stationCallsign, const ContestDefinition& contest,
                                 const DxccManager& dxcc) {
  return buildSpeechGrammar(stationCallsign, contest.myExchangePlan(dxcc, stationCallsign));
}

const QList<SpeechPronunciation>& grammarPronunciations() {
  static const QList<SpeechPronunciation> kPronunciations{
      {QStringLiteral("juliett"), QStringLiteral("JH UW L IY EH T")},
      {QStringLiteral("qrz"), QStringLiteral("K Y UW AA R Z IY")},
      {QStringLiteral("cq"), QStringLiteral("S IY K Y UW")},
      {QStringLiteral("x-ray"), QStringLiteral("EH K S R EY")},
      {QStringLiteral("niner"), QStringLiteral("N AY N ER")},
      {QStringLiteral("you're"), QStringLiteral("Y UH R")},
      {QStringLiteral("kilowatt"), QStringLiteral("K IH L AH W AA T")},
  };
  return kPronunciations;
}

}  // namespace voxpile
