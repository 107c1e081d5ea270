#include "callsign/callsign_loader.h"

#include "common/asset_store.h"

namespace voxpile {
namespace {

void appendLines(QStringView text, QStringList& out) {
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    out.append(text.sliced(start, i - start).toString());
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) out.append(text.sliced(start).toString());
}

}  // namespace

QCoro::Task<void> CallsignLoader::loadCallsigns() {
  const QString text = co_await AssetStore::loadString(kAssetKey.toString());
  appendLines(text, callsigns_);
}

}  // namespace voxpile
