/*
 * Maps asset keys to paths under one root and reads the files whole. An override wins over the
 * root searched for on disk; that search runs once, and its result is kept even when empty.
 */
#include "common/asset_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <optional>

#include "common/worker_pool.h"

namespace voxpile {
namespace {

std::optional<QString>& overrideRoot() {
  static std::optional<QString> root;
  return root;
}

QString findRoot() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  for (const QString& candidate : {exeDir, exeDir + QStringLiteral("/../share/voxpile")}) {
    if (QFileInfo(candidate + QStringLiteral("/assets")).isDir()) {
      // Resolves the dots and any symbolic links: /usr/bin/../share/voxpile becomes
      // /usr/share/voxpile.
      return QDir(candidate).canonicalPath();
    }
  }
  return {};
}

}  // namespace

QString AssetStore::root() {
  if (overrideRoot()) return *overrideRoot();
  // A local static, so workers calling in together still search only once.
  static const QString found = findRoot();
  return found;
}

void AssetStore::setRootForTesting(const QString& root) { overrideRoot() = root; }

QString AssetStore::path(const QString& key) { return root() + QLatin1Char('/') + key; }

QByteArray AssetStore::read(const QString& key) {
  QFile file(path(key));
  if (!file.open(QIODevice::ReadOnly)) throw AssetError("Unable to load asset: " + key.toStdString());
  return file.readAll();
}

QCoro::Task<QByteArray> AssetStore::load(QString key) {
  // The lambda holds its own copy of the key for the worker thread.
  QCoro::Task<QByteArray> reading =
      runOnWorkerPool(*QThreadPool::globalInstance(), [key] { return read(key); });
  QByteArray bytes = co_await std::move(reading);
  co_return bytes;
}

}  // namespace voxpile
