// Joining byte buffers (PCM clips, mostly) into one.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

namespace voxpile {

// The buffers appended in list order into one new buffer; an empty list gives an empty buffer.
QByteArray concatUint8ListSync(const QList<QByteArray>& parts);
// concatUint8ListSync on the worker pool, for long clips; the result comes back on the event loop.
QCoro::Task<QByteArray> concatUint8List(QList<QByteArray> parts);

}  // namespace voxpile
