// Routes Qt's message output (qDebug, qInfo, qWarning, qCritical, qFatal) into the application log.
#pragma once

namespace voxpile {

// Installs a Qt message handler that logs printed text as a debug line in category "stdout". Text
// printed from inside the logging itself, or from a thread other than the main thread, goes to
// stderr instead. qFatal still aborts. Installing it again has no further effect.
void installPrintHook();
// Restores the message handler that was active before installPrintHook().
void removePrintHook();

}  // namespace voxpile
