#include "common/asset_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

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
      return QDir(candidate).canonicalPath();
    }
  }
  return {};
}

}  // namespace

QString AssetStore::root() {
  if (overrideRoot()) return *overrideRoot();
  static const QString found = findRoot();
  return found;
}

void AssetStore::setRootForTesting(const QString& root) { overrideRoot() = root; }

QString AssetStore::path(const QString& key) { return root() + QLatin1Char('/') + key; }

QCoro::Task<QByteArray> AssetStore::load(QString key) {
  const QString file = path(key);
  // The future is a named variable on purpose: g++ 12 destroys temporaries of a co_await
  // expression twice, which would free the captured path twice.
  QFuture<std::optional<QByteArray>> reading =
      QtConcurrent::run([file]() -> std::optional<QByteArray> {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
      });
  std::optional<QByteArray> result = co_await reading;
  if (!result) throw AssetError("Unable to load asset: " + key.toStdString());
  co_return std::move(*result);
}

QCoro::Task<QString> AssetStore::loadString(QString key) {
  const QByteArray bytes = co_await load(std::move(key));
  co_return QString::fromUtf8(bytes);
}

}  // namespace voxpile
