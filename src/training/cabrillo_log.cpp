#include "training/cabrillo_log.h"

#include <QRegularExpression>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr QStringView kCrLf = u"\r\n";
// The band of every contact, as Cabrillo spells it.
constexpr QStringView kCabrilloBand = u"20M";

// One line of text with its CR LF.
void appendLine(QString& out, const QString& line) {
  out += line;
  out += kCrLf;
}

// Cabrillo separates fields by blanks: a blank inside a value would split it in two.
QString cabrilloToken(const QString& text) {
  static const QRegularExpression blanks(u"\\s+"_s);
  QString token = text.trimmed();
  token.replace(blanks, u"-"_s);
  return token;
}

// QSO: freq mo date time call rst exch call rst exch, in the column widths of the Cabrillo
// template (5, 2, 10, 4, 13, 3, 6, 13, 3, 6); a longer value widens its column.
QString cabrilloQsoLine(const SessionLog& log, const SessionLogEntry& entry) {
  const QDateTime at = contactTime(log, entry);
  const QString fields[] = {
      u"QSO:"_s,
      QString::number(kExportFrequencyKhz).rightJustified(5),
      u"PH"_s,
      at.toString(u"yyyy-MM-dd"_s),
      at.toString(u"HHmm"_s),
      cabrilloToken(log.stationCallsign).leftJustified(13),
      cabrilloToken(entry.rstSent).rightJustified(3),
      cabrilloToken(entry.exchangeSent).leftJustified(6),
      cabrilloToken(entry.call).leftJustified(13),
      cabrilloToken(entry.rstReceived).rightJustified(3),
      cabrilloToken(entry.exchangeReceived).leftJustified(6),
  };
  QString line;
  for (const QString& field : fields) {
    if (!line.isEmpty()) line += u' ';
    line += field;
  }
  while (line.endsWith(u' ')) line.chop(1);
  return line;
}

}  // namespace

QByteArray writeCabrillo(const SessionLog& log, const QString& createdBy) {
  QString out;
  appendLine(out, u"START-OF-LOG: 3.0"_s);
  appendLine(out, u"CONTEST: "_s + standardContestId(log.contestId));
  appendLine(out, u"CALLSIGN: "_s + cabrilloToken(log.stationCallsign));
  appendLine(out, u"CATEGORY-OPERATOR: SINGLE-OP"_s);
  appendLine(out, u"CATEGORY-ASSISTED: NON-ASSISTED"_s);
  appendLine(out, u"CATEGORY-BAND: "_s + kCabrilloBand.toString());
  appendLine(out, u"CATEGORY-MODE: SSB"_s);
  // Nothing is transmitted in training; the categories are those of the usual single operator
  // entry, so a log checker takes the file as it is.
  appendLine(out, u"CATEGORY-POWER: HIGH"_s);
  appendLine(out, u"CATEGORY-STATION: FIXED"_s);
  appendLine(out, u"CATEGORY-TRANSMITTER: ONE"_s);
  appendLine(out, u"CLAIMED-SCORE: %1"_s.arg(log.claimedScore));
  appendLine(out, u"CREATED-BY: "_s + createdBy);
  appendLine(out, u"SOAPBOX: Training session, practice seed %1"_s.arg(log.questionSeed));
  if (!log.runId.isEmpty()) appendLine(out, u"SOAPBOX: Run "_s + log.runId);
  for (const SessionLogEntry& entry : log.entries) appendLine(out, cabrilloQsoLine(log, entry));
  appendLine(out, u"END-OF-LOG:"_s);
  return out.toUtf8();
}

}  // namespace voxpile
