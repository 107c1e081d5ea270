// A session's log as Cabrillo 3.0, the text contest sponsors' log checkers accept.
#pragma once

#include <QByteArray>
#include <QString>

#include "training/log_export.h"

namespace voxpile {

// The Cabrillo 3.0 text: header, one QSO: line per contact, END-OF-LOG:, every line ending in
// CR LF. `createdBy` names the program (CREATED-BY:).
QByteArray writeCabrillo(const SessionLog& log, const QString& createdBy);

}  // namespace voxpile
