/*
 * Joins byte buffers in two passes, measuring and then copying, either on the calling thread or on
 * Qt's global thread pool. The pooled form moves the list into the work, so the worker reads a
 * list of its own.
 */
#include "common/byte_join.h"

#include "common/worker_pool.h"

namespace voxpile {

QByteArray concatUint8ListSync(const QList<QByteArray>& parts) {
  qsizetype total = 0;
  for (const QByteArray& part : parts) total += part.size();
  QByteArray joined;
  joined.reserve(total);
  for (const QByteArray& part : parts) joined.append(part);
  return joined;
}

QCoro::Task<QByteArray> concatUint8List(QList<QByteArray> parts) {
  QCoro::Task<QByteArray> joining =
      runOnWorkerPool(*QThreadPool::globalInstance(),
                      [parts = std::move(parts)] { return concatUint8ListSync(parts); });
  QByteArray joined = co_await std::move(joining);
  co_return joined;
}

}  // namespace voxpile
