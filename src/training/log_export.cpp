#include "training/log_export.h"

#include <QRegularExpression>
#include <algorithm>

#include "contest_type/contest_type.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr QStringView kCrLf = u"\r\n";

struct ContestIdPair {
  QStringView trainerId;
  QStringView standardId;
};

// The trainer's contest ids and the identifiers the sponsors' log checkers and ADIF use.
constexpr ContestIdPair kStandardIds[] = {
    {u"CQ-WPX", u"CQ-WPX-SSB"},   {u"CQ-WW-SSB", u"CQ-WW-SSB"}, {u"ARRL-DX", u"ARRL-DX-SSB"},
    {u"IARU-HF", u"IARU-HF"},     {u"JIDX-SSB", u"JIDX-SSB"},
};

QDateTime contactTime(const SessionLog& log, const SessionLogEntry& entry) {
  return log.startedAt.toUTC().addSecs(std::max<qint64>(0, entry.elapsedSeconds));
}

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

// <NAME:length>value, the length in bytes of the UTF-8 value; an empty value writes nothing.
void appendAdifField(QByteArray& out, const char* name, const QString& value) {
  if (value.isEmpty()) return;
  const QByteArray bytes = value.toUtf8();
  out += '<';
  out += name;
  out += ':';
  out += QByteArray::number(bytes.size());
  out += '>';
  out += bytes;
  out += ' ';
}

bool isDigits(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A serial number as an ADIF integer: the digits without leading zeros ("015" -> "15").
QString adifInteger(const QString& digits) {
  qsizetype first = 0;
  while (first + 1 < digits.size() && digits[first] == u'0') ++first;
  return digits.mid(first);
}

// Serial-number contests log exchanges in STX/SRX (integers); the others, and any serial that is
// not a number, in STX_STRING/SRX_STRING.
void appendAdifExchange(QByteArray& out, bool serialContest, const char* integerName,
                        const char* stringName, const QString& value) {
  const QString trimmed = value.trimmed();
  if (serialContest && isDigits(trimmed)) {
    appendAdifField(out, integerName, adifInteger(trimmed));
  } else {
    appendAdifField(out, stringName, trimmed);
  }
}

QString safeFileNamePart(const QString& text) {
  static const QRegularExpression unsafe(u"[^A-Za-z0-9._-]+"_s);
  QString part = text.trimmed();
  part.replace(unsafe, u"-"_s);
  return part;
}

}  // namespace

QString standardContestId(QStringView contestId) {
  for (const ContestIdPair& pair : kStandardIds) {
    if (pair.trainerId == contestId) return pair.standardId.toString();
  }
  return kStandardIds[0].standardId.toString();
}

SessionLog sessionLogFromQsos(const TrainingRunReview& review, const QList<QsoTableData>& rows,
                              const ContestType& contestType, const QString& fallbackCallsign) {
  const TrainingRunMetadata& metadata = review.metadata();
  SessionLog log;
  log.contestId = metadata.contestId();
  log.contestName = metadata.contestName();
  log.startedAt = metadata.startedAt().toUTC();
  log.claimedScore = review.score();
  log.runId = metadata.runId();
  log.questionSeed = metadata.questionSeed();

  QList<QsoTableData> ordered = rows;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QsoTableData& a, const QsoTableData& b) { return a.id < b.id; });
  for (const QsoTableData& row : ordered) {
    if (log.stationCallsign.isEmpty()) log.stationCallsign = row.stationCallsign.trimmed();
  }
  if (log.stationCallsign.isEmpty()) log.stationCallsign = fallbackCallsign.trimmed();

  log.entries.reserve(ordered.size());
  int serial = 0;
  for (const QsoTableData& row : ordered) {
    SessionLogEntry entry;
    entry.elapsedSeconds = row.utcInSeconds;
    entry.call = row.callsign.trimmed();
    entry.exchangeSent = contestType.buildMyExchange(++serial);
    entry.exchangeReceived = row.exchange.trimmed();
    log.entries.append(std::move(entry));
  }
  return log;
}

QByteArray writeCabrillo(const SessionLog& log, const QString& createdBy) {
  QString out;
  appendLine(out, u"START-OF-LOG: 3.0"_s);
  appendLine(out, u"CONTEST: "_s + standardContestId(log.contestId));
  appendLine(out, u"CALLSIGN: "_s + cabrilloToken(log.stationCallsign));
  appendLine(out, u"CATEGORY-OPERATOR: SINGLE-OP"_s);
  appendLine(out, u"CATEGORY-ASSISTED: NON-ASSISTED"_s);
  appendLine(out, u"CATEGORY-BAND: "_s + kExportCabrilloBand.toString());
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

QByteArray writeAdif(const SessionLog& log, const QString& programVersion,
                     const QDateTime& createdAt) {
  QByteArray out;
  // The header's first character must not be "<", or readers take the file for header-less.
  out += u"Voxpile training log: %1, practice seed %2"_s
             .arg(log.contestName, QString::number(log.questionSeed))
             .toUtf8();
  out += "\r\n";
  appendAdifField(out, "ADIF_VER", u"3.1.4"_s);
  appendAdifField(out, "CREATED_TIMESTAMP", createdAt.toUTC().toString(u"yyyyMMdd HHmmss"_s));
  appendAdifField(out, "PROGRAMID", u"Voxpile"_s);
  appendAdifField(out, "PROGRAMVERSION", programVersion);
  out += "<EOH>\r\n";

  const QString contestId = standardContestId(log.contestId);
  const bool serialContest = contestId == u"CQ-WPX-SSB";
  const QString frequencyMhz = QString::number(kExportFrequencyKhz / 1000.0, 'f', 3);
  for (const SessionLogEntry& entry : log.entries) {
    const QDateTime at = contactTime(log, entry);
    appendAdifField(out, "CALL", entry.call);
    appendAdifField(out, "QSO_DATE", at.toString(u"yyyyMMdd"_s));
    appendAdifField(out, "TIME_ON", at.toString(u"HHmmss"_s));
    appendAdifField(out, "BAND", kExportAdifBand.toString());
    appendAdifField(out, "FREQ", frequencyMhz);
    appendAdifField(out, "MODE", u"SSB"_s);
    appendAdifField(out, "SUBMODE", u"USB"_s);
    appendAdifField(out, "RST_SENT", entry.rstSent);
    appendAdifField(out, "RST_RCVD", entry.rstReceived);
    appendAdifExchange(out, serialContest, "STX", "STX_STRING", entry.exchangeSent);
    appendAdifExchange(out, serialContest, "SRX", "SRX_STRING", entry.exchangeReceived);
    appendAdifField(out, "CONTEST_ID", contestId);
    appendAdifField(out, "STATION_CALLSIGN", log.stationCallsign);
    out += "<EOR>\r\n";
  }
  return out;
}

QByteArray writeSessionLog(LogFormat format, const SessionLog& log, const QString& programVersion,
                           const QDateTime& createdAt) {
  switch (format) {
    case LogFormat::Cabrillo:
      return writeCabrillo(log, u"Voxpile "_s + programVersion);
    case LogFormat::Adif:
      break;
  }
  return writeAdif(log, programVersion, createdAt);
}

QString suggestedLogFileName(LogFormat format, const SessionLog& log) {
  const QDateTime start = log.startedAt.toUTC();
  QStringList parts;
  if (!log.stationCallsign.trimmed().isEmpty()) parts.append(log.stationCallsign);
  parts.append(standardContestId(log.contestId));
  parts.append(start.toString(u"yyyyMMdd-HHmm"_s));
  const QString base = safeFileNamePart(parts.join(u'-'));
  return base + (format == LogFormat::Cabrillo ? u".log"_s : u".adi"_s);
}

QString logFileFilter(LogFormat format) {
  return format == LogFormat::Cabrillo ? u"Cabrillo log (*.log *.cbr)"_s : u"ADIF log (*.adi)"_s;
}

}  // namespace voxpile
