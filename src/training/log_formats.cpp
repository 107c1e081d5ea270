/*
 * Holds the table of export formats and makes the file name offered for a log. Callers pick a row
 * and call its writer through one common signature, so they need no knowledge of the format
 * itself.
 */
#include "training/log_formats.h"

#include <QRegularExpression>
#include <QStringList>

#include "training/adif_log.h"
#include "training/cabrillo_log.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Adapts the Cabrillo writer to the table's signature; the export time is dropped because that
// writer takes none.
QByteArray cabrilloFile(const SessionLog& log, const QString& programVersion, const QDateTime&) {
  return writeCabrillo(log, u"Voxpile "_s + programVersion);
}

// Rows are filled by position and start with four texts of the same type, so reordering those
// members would still compile and mix them up.
constexpr LogFormat kFormats[] = {
    {u"Cabrillo", u".log", u"Cabrillo log (*.log *.cbr)", u"Cabrillo 3.0 (.log)\u2026",
     &cabrilloFile},
    {u"ADIF", u".adi", u"ADIF log (*.adi)", u"ADIF 3.1 (.adi)\u2026", &writeAdif},
};

QString safeFileNamePart(const QString& text) {
  static const QRegularExpression unsafe(u"[^A-Za-z0-9._-]+"_s);
  QString part = text.trimmed();
  part.replace(unsafe, u"-"_s);
  return part;
}

}  // namespace

std::span<const LogFormat> logFormats() { return kFormats; }

QString suggestedLogFileName(const LogFormat& format, const SessionLog& log) {
  const QDateTime start = log.startedAt.toUTC();
  QStringList parts;
  // A blank callsign is left out, or the name would begin with a dash.
  if (!log.stationCallsign.trimmed().isEmpty()) parts.append(log.stationCallsign);
  parts.append(standardContestId(log.contestId));
  parts.append(start.toString(u"yyyyMMdd-HHmm"_s));
  // Cleaned after joining, and a run of unsuitable characters becomes a single dash: a callsign
  // "A/B" appears as "A-B".
  return safeFileNamePart(parts.join(u'-')) + format.extension.toString();
}

}  // namespace voxpile
