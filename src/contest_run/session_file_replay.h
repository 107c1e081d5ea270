// Replays an exported session on a VirtualSession: the settings it was started with, its seeds, the
// stations it served and the operator's inputs at their session times, through the real session
// engine; then reads what the replayed session logged and scored.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "db/table_rows.h"
#include "training/session_file.h"

namespace voxpile {

class VirtualSession;

struct ReplayedSession {
  // In log order.
  QList<QsoTableData> contacts;
  qint64 score = 0;
  // Contacts without the duplicates.
  qint64 qsoCount = 0;
  QString endReason;
};

// Replays `file` on `session`, which must not have run a session yet. Throws std::runtime_error
// when the replay cannot be run to its end (the session does not start, an input names a key this
// program does not know, the session never ends).
ReplayedSession replaySessionFile(VirtualSession& session, const SessionFile& file);

}  // namespace voxpile
