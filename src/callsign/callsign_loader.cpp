#include "callsign/callsign_loader.h"

#include <QThreadPool>

#include "common/asset_store.h"
#include "common/worker_pool.h"

namespace voxpile {
namespace {

struct Loaded {
  QString text;
  QStringList lines;
};

// Appends the lines of `text` as strings that point into it (no line is copied).
void appendLines(const QString& text, QStringList& out) {
  const QChar* data = text.constData();
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = data[i];
    if (c != u'\n' && c != u'\r') continue;
    out.append(QString::fromRawData(data + start, i - start));
    if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) out.append(QString::fromRawData(data + start, n - start));
}

}  // namespace

QCoro::Task<void> CallsignLoader::loadCallsigns() {
  // Read, decoded and split on a worker; the lines point into the decoded text, which moves here
  // with them (a moved string keeps its buffer).
  QCoro::Task<Loaded> loading = runOnWorkerPool(*QThreadPool::globalInstance(), [] {
    Loaded loaded{QString::fromUtf8(AssetStore::read(kAssetKey.toString())), {}};
    appendLines(loaded.text, loaded.lines);
    return loaded;
  });
  Loaded loaded = co_await std::move(loading);
  texts_.append(std::move(loaded.text));
  callsigns_.append(std::move(loaded.lines));
}

}  // namespace voxpile
