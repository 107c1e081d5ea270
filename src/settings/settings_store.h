// The persistent key-value store behind every setting.
//
// The store lives in memory; the JSON file (see SettingsFile) is read once by load() at start-up.
// Reads come from memory. A write is visible to the next read at once and reaches the disk in the
// background: the first change after a save arms a short timer (kWriteDelayMs), and when it fires
// the whole store is written by a worker thread in one go, so a burst of changes costs one file
// write. flush() writes out whatever is still pending; the program awaits it at exit.
//
// Typed getters return nothing for a key that was never written or was removed, and also for a
// value of another kind: getInt on a text is absent. getInt accepts only values written as whole
// numbers (setInt, or an integer literal in the file): a real number reads as absent even when its
// value is integral (3.0). getDouble accepts whole numbers too.
//
// Faults never lose data: a file that is not valid JSON is kept beside itself as
// "settings.json.corrupt-<timestamp>" and the store starts empty; a write that fails keeps the
// values in memory and is retried with the next change or flush(). Each fault logs a warning under
// "settings".
//
// Every change (a set or a removal that changes the store) emits changed() with its key at once, so
// screens that show a setting can follow changes made anywhere else.
//
// Use the store from the event loop thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "common/scheduler.h"
#include "settings/settings_file.h"

namespace voxpile {

class SettingsStore : public QObject {
  Q_OBJECT

 public:
  // How long after the first change of a burst the file is written.
  static constexpr qint64 kWriteDelayMs = 300;

  // A store kept in `filePath`; its timers run on `scheduler`.
  explicit SettingsStore(QString filePath, Scheduler& scheduler = Scheduler::system());
  // Waits for a write in progress and writes out anything still pending, so nothing is lost even
  // without flush(); the program should still flush() before it quits.
  ~SettingsStore();

  // "settings.json" in the application's configuration directory.
  static QString defaultFilePath();
  // The program's store, kept in defaultFilePath().
  static std::unique_ptr<SettingsStore> createDefault();

  const QString& filePath() const { return filePath_; }

  // Reads the file into memory, off the event loop. Call it once, before the store is used, and
  // keep the store alive until it completes. Nothing is written before load() has finished, so an
  // early change can never replace a file that was not read yet; such a change wins over the value
  // in the file.
  QCoro::Task<void> load();
  // After load(): what to tell the operator when the file could not be used (it is named, and
  // where it was kept) or its folder cannot be written, or nothing when all is well.
  const std::optional<QString>& loadWarning() const { return loadWarning_; }

  bool contains(const QString& key) const { return values_.contains(key); }
  std::optional<QString> getString(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;

  void setString(const QString& key, const QString& value);
  void setInt(const QString& key, qint64 value);
  // JSON has no infinities or NaN: such a value is refused with a warning and the key is left as
  // it was.
  void setDouble(const QString& key, double value);
  void setBool(const QString& key, bool value);
  void setStringList(const QString& key, const QStringList& value);
  void remove(const QString& key);

  // Completes once every change made before the call has been written (or its write has failed
  // and been logged).
  QCoro::Task<void> flush();

  // How many times the file has been written successfully by this store.
  int writeCount() const { return writeCount_; }

 signals:
  // `key` was set or removed; the new value is readable already.
  void changed(const QString& key);
  // A write failed: `message` tells the operator that changes are kept in memory only. Emitted
  // at the first failure after a successful write, or after a load whose folder was writable.
  void saveFailed(const QString& message);

 private:
  template <typename T>
  std::optional<T> get(const QString& key) const;
  void put(const QString& key, SettingValue value);
  void noteChange(const QString& key);
  void scheduleWrite();
  void startWrite();
  void finishWrite(const std::optional<QString>& error);

  QString filePath_;
  Scheduler& scheduler_;
  SettingValues values_;
  bool loaded_ = false;

  quint64 revision_ = 0;         // bumped by every change
  quint64 savedRevision_ = 0;    // the revision the file holds
  quint64 writingRevision_ = 0;  // the revision being written while writing_
  bool writing_ = false;
  bool timerRequested_ = false;  // the event loop is about to start writeTimer_
  TimerHandle writeTimer_;
  QFuture<std::optional<QString>> worker_;  // the write on the worker thread
  QFuture<void> writeDone_;                 // completes after finishWrite has run
  int writeCount_ = 0;

  // Receives write completions on the event loop thread. Declared last so it is destroyed first:
  // a completion that arrives after the store is gone is dropped.
  QObject context_;
  std::optional<QString> loadWarning_;
  // Writes fail (or the load found the folder unwritable) and the operator has been told.
  bool writeFailing_ = false;
};

}  // namespace voxpile
