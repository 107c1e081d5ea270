#include "audio/speech_words.h"

#include <array>
#include <utility>

namespace voxpile {
namespace {

struct SpelledWord {
  QStringView word;
  char character;
};

// The grammar's spelling first, then the other spellings recognisers and people write.
constexpr std::array kSpelledWords{
    SpelledWord{u"alfa", 'A'},     SpelledWord{u"bravo", 'B'},    SpelledWord{u"charlie", 'C'},
    SpelledWord{u"delta", 'D'},    SpelledWord{u"echo", 'E'},     SpelledWord{u"foxtrot", 'F'},
    SpelledWord{u"golf", 'G'},     SpelledWord{u"hotel", 'H'},    SpelledWord{u"india", 'I'},
    SpelledWord{u"juliett", 'J'},  SpelledWord{u"kilo", 'K'},     SpelledWord{u"lima", 'L'},
    SpelledWord{u"mike", 'M'},     SpelledWord{u"november", 'N'}, SpelledWord{u"oscar", 'O'},
    SpelledWord{u"papa", 'P'},     SpelledWord{u"quebec", 'Q'},   SpelledWord{u"romeo", 'R'},
    SpelledWord{u"sierra", 'S'},   SpelledWord{u"tango", 'T'},    SpelledWord{u"uniform", 'U'},
    SpelledWord{u"victor", 'V'},   SpelledWord{u"whiskey", 'W'},  SpelledWord{u"x-ray", 'X'},
    SpelledWord{u"yankee", 'Y'},   SpelledWord{u"zulu", 'Z'},     SpelledWord{u"zero", '0'},
    SpelledWord{u"one", '1'},      SpelledWord{u"two", '2'},      SpelledWord{u"three", '3'},
    SpelledWord{u"four", '4'},     SpelledWord{u"five", '5'},     SpelledWord{u"six", '6'},
    SpelledWord{u"seven", '7'},    SpelledWord{u"eight", '8'},    SpelledWord{u"nine", '9'},
    SpelledWord{u"niner", '9'},    SpelledWord{u"alpha", 'A'},    SpelledWord{u"juliet", 'J'},
    SpelledWord{u"xray", 'X'},     SpelledWord{u"whisky", 'W'},
};
// The first entries up to here are the grammar's words: letters, digits and "niner".
constexpr std::size_t kGrammarSpellingWords = 37;

// Words that mark a part of the utterance rather than spell something.
enum class Marker { None, Thank, Qrz, Cq, Contest, Again, Report, Skip };

Marker markerOf(QStringView word) {
  static const std::array<std::pair<QStringView, Marker>, 9> kMarkers{{
      {u"thank", Marker::Thank},   {u"qrz", Marker::Qrz},      {u"cq", Marker::Cq},
      {u"contest", Marker::Contest}, {u"again", Marker::Again}, {u"you're", Marker::Report},
      {u"roger", Marker::Report},  {u"you", Marker::Skip},     {u"watts", Marker::Skip},
  }};
  for (const auto& [text, marker] : kMarkers) {
    if (word == text) return marker;
  }
  return Marker::None;
}

// Multipliers of a spoken power: "one hundred", "fifteen hundred", "kilowatt".
std::optional<int> multiplierOf(QStringView word) {
  if (word == u"hundred") return 100;
  if (word == u"thousand" || word == u"kilowatt") return 1000;
  return std::nullopt;
}

// One token of a stretch between markers: a spelled character, or a word of a spoken number.
struct Token {
  QChar character;  // null for a number word
  QString word;
  bool isLetter() const { return character.isLetter(); }
  bool isDigit() const { return character.isDigit(); }
};
using Stretch = QList<Token>;

// The exchange text of tokens: digits and letters as spelled, a spoken power as its figure
// ("one hundred" -> "100", "fifteen hundred" -> "1500", "kilowatt" -> "1000").
QString exchangeText(const Stretch& tokens) {
  QString text;
  QString digits;
  int total = 0;
  bool spokenNumber = false;
  const auto flush = [&] {
    if (spokenNumber) {
      text += QString::number(total + (digits.isEmpty() ? 0 : digits.toInt()));
    } else {
      text += digits;
    }
    digits.clear();
    total = 0;
    spokenNumber = false;
  };
  for (const Token& token : tokens) {
    if (token.isDigit()) {
      digits += token.character;
    } else if (token.isLetter()) {
      flush();
      text += token.character;
    } else if (token.word == u"fifteen") {
      digits += QStringLiteral("15");
    } else if (const auto multiplier = multiplierOf(token.word)) {
      total += (digits.isEmpty() ? 1 : digits.toInt()) * *multiplier;
      digits.clear();
      spokenNumber = true;
    }
  }
  flush();
  return text;
}

QString spelledText(const Stretch& tokens) {
  QString text;
  for (const Token& token : tokens) {
    if (!token.character.isNull()) text += token.character;
  }
  return text;
}

bool hasLetterIn(QStringView text) {
  for (const QChar c : text) {
    if (c.isLetter()) return true;
  }
  return false;
}

bool hasLetter(const Stretch& tokens) {
  for (const Token& token : tokens) {
    if (token.isLetter()) return true;
  }
  return false;
}

// Where "five nine" begins in a stretch: at its start, or right after a letter (the end of a
// callsign, which always ends in one); -1 when there is no report.
qsizetype reportStart(const Stretch& tokens, bool afterReportWord) {
  for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
    const bool placed = i == 0 || tokens[i - 1].isLetter();
    if (placed && tokens[i].character == u'5' && tokens[i + 1].character == u'9') return i;
    if (i == 0 && afterReportWord) break;
  }
  return -1;
}

struct Reading {
  QStringList callsigns;  // in the order spoken, the operator's own among them
  QString exchange;
};

// Splits a spelled callsign run around the operator's own callsign, which may be spoken right
// after or before the other station's ("... DL2ABC DL2XYZ QRZ").
void addCallsigns(const QString& run, QStringView own, QStringList& out) {
  const qsizetype at = own.isEmpty() ? -1 : run.indexOf(own);
  if (at < 0 || run == own) {
    if (!run.isEmpty()) out.append(run);
    return;
  }
  if (at > 0) out.append(run.left(at));
  out.append(own.toString());
  const QString rest = run.mid(at + own.size());
  if (!rest.isEmpty()) out.append(rest);
}

void readStretch(const Stretch& tokens, bool afterReportWord, QStringView own, Reading& reading) {
  if (tokens.isEmpty()) return;
  Stretch head;
  Stretch body;
  bool report = false;
  const qsizetype report59 = reportStart(tokens, afterReportWord);
  if (report59 >= 0) {
    report = true;
    head = tokens.mid(0, report59);
    body = tokens.mid(report59 + 2);
  } else if (hasLetter(tokens) && !afterReportWord) {
    // Spelling without a report is a callsign, whole or in part ("papa alfa three again").
    head = tokens;
  } else {
    body = tokens;
  }
  addCallsigns(spelledText(head), own, reading.callsigns);
  const QString text = exchangeText(body);
  if (report || !text.isEmpty()) {
    const QString part = report ? (text.isEmpty() ? QStringLiteral("59") : "59 " + text) : text;
    reading.exchange = reading.exchange.isEmpty() ? part : reading.exchange + u' ' + part;
  }
}

}  // namespace

std::optional<QChar> spelledCharacter(QStringView word) {
  for (const SpelledWord& spelled : kSpelledWords) {
    if (word.compare(spelled.word, Qt::CaseInsensitive) == 0) return QChar(spelled.character);
  }
  return std::nullopt;
}

QStringList spellCallsign(QStringView callsign) {
  QStringList words;
  for (const QChar c : callsign) {
    const QChar upper = c.toUpper();
    for (std::size_t i = 0; i < kGrammarSpellingWords; ++i) {
      if (kSpelledWords[i].character == upper) {
        words.append(kSpelledWords[i].word.toString());
        break;
      }
    }
  }
  return words;
}

const QStringList& spellingWords() {
  static const QStringList kWords = [] {
    QStringList words;
    for (std::size_t i = 0; i < kGrammarSpellingWords; ++i) {
      words.append(kSpelledWords[i].word.toString());
    }
    return words;
  }();
  return kWords;
}

QString baseCallsign(QStringView callsign) {
  QString base;
  for (const QStringView part : callsign.trimmed().split(u'/')) {
    if (part.size() > base.size()) base = part.toString().toUpper();
  }
  return base;
}

SpokenContact interpretSpokenWords(const QStringList& words, QStringView stationCallsign) {
  const QString own = baseCallsign(stationCallsign);
  bool thanks = false;
  bool cq = false;
  bool again = false;
  Reading reading;
  Stretch stretch;
  bool afterReportWord = false;
  const auto endStretch = [&] {
    readStretch(stretch, afterReportWord, own, reading);
    stretch.clear();
    afterReportWord = false;
  };
  for (const QString& spoken : words) {
    const QString word = spoken.toLower();
    if (const auto character = spelledCharacter(word)) {
      stretch.append({*character, {}});
      continue;
    }
    if (word == u"fifteen" || multiplierOf(word)) {
      stretch.append({QChar(), word});
      continue;
    }
    switch (markerOf(word)) {
      case Marker::Skip:
        continue;
      case Marker::Thank:
      case Marker::Qrz:
        thanks = true;
        break;
      case Marker::Cq:
      case Marker::Contest:
        cq = true;
        break;
      case Marker::Again:
        again = true;
        break;
      case Marker::Report:
        endStretch();
        afterReportWord = true;
        continue;
      case Marker::None:
        break;  // a word of no meaning here ends what was being spelled
    }
    endStretch();
  }
  endStretch();

  SpokenContact contact;
  for (const QString& callsign : reading.callsigns) {
    if (callsign == own) {
      contact.ownCallsign = true;
    } else if (contact.callsign.isEmpty() && hasLetterIn(callsign)) {
      contact.callsign = callsign;
    }
  }
  contact.exchange = reading.exchange;
  if (again) {
    contact.intent = SpokenIntent::Again;
  } else if (thanks) {
    contact.intent = SpokenIntent::Tu;
  } else if (cq) {
    contact.intent = SpokenIntent::Cq;
  } else if (!contact.exchange.isEmpty()) {
    contact.intent = SpokenIntent::Exchange;
  } else if (!contact.callsign.isEmpty()) {
    contact.intent = SpokenIntent::HisCall;
  } else if (contact.ownCallsign) {
    contact.intent = SpokenIntent::MyCall;
  }
  return contact;
}

}  // namespace voxpile
