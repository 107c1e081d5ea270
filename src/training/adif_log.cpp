#include "training/adif_log.h"

#include <algorithm>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The band of every contact, as ADIF spells it.
constexpr QStringView kAdifBand = u"20m";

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

}  // namespace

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
    appendAdifField(out, "BAND", kAdifBand.toString());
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

}  // namespace voxpile
