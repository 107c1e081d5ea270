// A session worked in a SessionHarness by the scripted operator, stopped, and exported for
// verification as the review's "Export session" writes it.
#pragma once

#include <QByteArray>
#include <QList>
#include <functional>

#include "support/scripted_operator.h"
#include "support/session_harness.h"
#include "training/session_file.h"

namespace voxpile {

struct WorkedSession {
  QByteArray bytes;  // the exported file
  SessionFile file;  // the same, as read back
  QList<ScriptedOperator::Contact> contacts;
  // Every clip the session played, in order.
  QList<QByteArray> heard;
};

// Presses STOP if the session still runs, waits for its review (one beyond the first
// `reviewsBefore`) and exports it. Throws when the session is never reviewed or its export fails.
SessionFile exportSession(SessionHarness& h, qsizetype reviewsBefore = 0);

// Runs `before` on the harness (earlier sessions, say), then works `contacts` contacts (the first
// ones with `mistakes`, in order), or until the session ends when `contacts` is 0, presses STOP if
// it still runs, and exports the session. Throws when the session or its export fails.
WorkedSession workAndExport(SessionHarness::Options options,
                            const QList<ScriptedOperator::Mistake>& mistakes, int contacts,
                            const std::function<void(SessionHarness&)>& before = {});

}  // namespace voxpile
