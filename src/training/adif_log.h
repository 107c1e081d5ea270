// A session's log as ADIF 3.1 (.adi), the text logging programs import.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "training/log_export.h"

namespace voxpile {

// The ADIF 3.1 text: a header ending in <EOH>, then one record per contact ending in <EOR>, every
// line ending in CR LF. `createdAt` is the header's CREATED_TIMESTAMP (UTC).
QByteArray writeAdif(const SessionLog& log, const QString& programVersion,
                     const QDateTime& createdAt);

}  // namespace voxpile
