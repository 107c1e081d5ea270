// CallsignLoader: the pool of callsigns the stations are drawn from, read from the bundled asset.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace voxpile {

class CallsignLoader {
 public:
  static constexpr QStringView kAssetKey = u"assets/callsign/callsigns.txt";

  // The pool: every line loaded so far, unchanged and in file order (blank lines included;
  // normalising and removing duplicates is up to the user). Shared by reference.
  QStringList& callsigns() { return callsigns_; }
  const QStringList& callsigns() const { return callsigns_; }

  // Reads the asset as UTF-8 and appends its lines (split at LF, CR or CRLF; a final line feed
  // ends the last line rather than adding an empty one). Every call appends again. Throws
  // AssetError when the asset cannot be read. The lines are not copied out of the text read:
  // they point into it, and the loader keeps it for as long as it lives, so a line taken from
  // the pool must not outlive the loader (the pool is read-only and lives as long as the
  // program).
  QCoro::Task<void> loadCallsigns();

 private:
  // Every text read; the pool's lines point into them.
  QList<QString> texts_;
  QStringList callsigns_;
};

}  // namespace voxpile
