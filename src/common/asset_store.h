#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace voxpile {

// The application's asset store: the "assets" directory beside the executable, or the installed
// one in ../share/voxpile/assets. Keys are paths relative to the store's parent, as in
// "assets/callsign/callsigns.txt".
class AssetStore {
 public:
  // The directory that holds "assets/", found once; empty when there is none.
  static QString root();
  // Points the store at another root (tests, tools).
  static void setRootForTesting(const QString& root);

  // Absolute path of an asset key (whether or not the file exists).
  static QString path(const QString& key);
  // Reads an asset now, blocking on the disk (for work already on a worker). Throws AssetError
  // when it cannot be read.
  static QByteArray read(const QString& key);
  // Reads an asset off the event loop. Throws AssetError when it cannot be read.
  static QCoro::Task<QByteArray> load(QString key);
};

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace voxpile
