#include "settings/settings_store.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "logging/app_logger.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"settings";

// Whether a file can be made in the folder of `filePath` (made first if missing): the error's
// text when not. A read-only folder or file system would only show at the first save otherwise.
std::optional<QString> writeProbe(const QString& filePath) {
  const QString folder = QFileInfo(filePath).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("the folder cannot be made");
  QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
  if (!probe.open()) return probe.errorString();
  if (probe.write("ok", 2) != 2 || !probe.flush()) return probe.errorString();
  return std::nullopt;
}

QString unwritableText(const QString& filePath) {
  return QStringLiteral("Settings cannot be saved: the folder %1 cannot be written. Changes are "
                        "kept only until the program ends.")
      .arg(QDir::toNativeSeparators(QFileInfo(filePath).absolutePath()));
}

}  // namespace

SettingsStore::SettingsStore(QString filePath, Scheduler& scheduler)
    : filePath_(std::move(filePath)), scheduler_(scheduler) {}

SettingsStore::~SettingsStore() {
  writeTimer_.cancel();
  if (!loaded_) return;
  quint64 saved = savedRevision_;
  if (writing_) {
    worker_.waitForFinished();
    if (!worker_.result()) saved = writingRevision_;
  }
  if (revision_ == saved) return;
  if (const std::optional<QString> error =
          SettingsFile::write(filePath_, SettingsFile::encode(values_))) {
    log().warn(u"could not save settings at exit", kCategory,
               {{QStringLiteral("path"), filePath_}, {QStringLiteral("error"), *error}});
  }
}

QString SettingsStore::defaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/settings.json");
}

std::unique_ptr<SettingsStore> SettingsStore::createDefault() {
  return std::make_unique<SettingsStore>(defaultFilePath());
}

QCoro::Task<void> SettingsStore::load() {
  const QString path = filePath_;
  // The future is made in its own statement: GCC 12 destroys temporaries of a co_await
  // expression twice, and the lambda holds a QString.
  // One trip to the worker: the file read, then whether its folder takes writes.
  struct Loaded {
    SettingsFileRead read;
    std::optional<QString> unwritable;
  };
  QFuture<Loaded> reading = QtConcurrent::run([path] {
    SettingsFileRead read = SettingsFile::read(path);
    return Loaded{std::move(read), writeProbe(path)};
  });
  Loaded loaded = co_await reading;
  SettingsFileRead& read = loaded.read;
  const std::optional<QString>& unwritable = loaded.unwritable;

  switch (read.outcome) {
    case SettingsFileRead::Outcome::Missing:
      log().info(u"no settings file yet, using defaults", kCategory,
                 {{QStringLiteral("path"), path}});
      break;
    case SettingsFileRead::Outcome::Loaded:
      log().info(u"settings loaded", kCategory,
                 {{QStringLiteral("path"), path}, {QStringLiteral("keys"), read.values.size()}});
      break;
    case SettingsFileRead::Outcome::Corrupt:
    case SettingsFileRead::Outcome::Unreadable: {
      const bool corrupt = read.outcome == SettingsFileRead::Outcome::Corrupt;
      const LogFields fields{
          {QStringLiteral("path"), path},
          {QStringLiteral("keptAs"), read.keptAs.isEmpty() ? QVariant() : read.keptAs},
          {QStringLiteral("problem"), read.problem},
          {QStringLiteral("moveError"), read.moveError.isEmpty() ? QVariant() : read.moveError}};
      loadWarning_ =
          read.keptAs.isEmpty()
              ? QStringLiteral("Your settings could not be read from %1 (%2); the defaults are "
                               "in use.")
                    .arg(QDir::toNativeSeparators(path), read.problem)
              : QStringLiteral("Your settings could not be read (%1). The file was kept as %2; "
                               "the defaults are in use.")
                    .arg(read.problem, QDir::toNativeSeparators(read.keptAs));
      if (read.keptAs.isEmpty()) {
        log().warn(corrupt ? u"settings file is not valid JSON and could not be moved aside, using "
                             u"defaults"
                           : u"settings file cannot be read and could not be moved aside, using "
                             u"defaults",
                   kCategory, fields);
      } else {
        log().warn(corrupt ? u"settings file is not valid JSON, kept it aside and using defaults"
                           : u"settings file cannot be read, kept it aside and using defaults",
                   kCategory, fields);
      }
      break;
    }
  }

  if (unwritable) {
    log().warn(u"settings folder cannot be written, changes are kept in memory only", kCategory,
               {{QStringLiteral("path"), path}, {QStringLiteral("error"), *unwritable}});
    const QString text = unwritableText(path);
    loadWarning_ = loadWarning_ ? *loadWarning_ + QLatin1Char('\n') + text : text;
    writeFailing_ = true;
  }

  // A change made before the file was read is newer than the file.
  for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
    if (!values_.contains(it.key())) values_.insert(it.key(), it.value());
  }
  loaded_ = true;
  if (revision_ != savedRevision_) scheduleWrite();
}

template <typename T>
std::optional<T> SettingsStore::get(const QString& key) const {
  const auto it = values_.constFind(key);
  if (it == values_.cend()) return std::nullopt;
  if (const T* value = std::get_if<T>(&*it)) return *value;
  return std::nullopt;
}

std::optional<QString> SettingsStore::getString(const QString& key) const {
  return get<QString>(key);
}

std::optional<qint64> SettingsStore::getInt(const QString& key) const { return get<qint64>(key); }

std::optional<double> SettingsStore::getDouble(const QString& key) const {
  if (const std::optional<qint64> whole = get<qint64>(key)) return static_cast<double>(*whole);
  return get<double>(key);
}

std::optional<bool> SettingsStore::getBool(const QString& key) const { return get<bool>(key); }

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
  return get<QStringList>(key);
}

void SettingsStore::setString(const QString& key, const QString& value) { put(key, value); }

void SettingsStore::setInt(const QString& key, qint64 value) { put(key, value); }

void SettingsStore::setDouble(const QString& key, double value) {
  if (!std::isfinite(value)) {
    log().warn(u"refused a setting that is not a finite number", kCategory,
               {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    return;
  }
  put(key, value);
}

void SettingsStore::setBool(const QString& key, bool value) { put(key, value); }

void SettingsStore::setStringList(const QString& key, const QStringList& value) { put(key, value); }

void SettingsStore::remove(const QString& key) {
  if (values_.remove(key)) noteChange(key);
}

void SettingsStore::put(const QString& key, SettingValue value) {
  values_.insert(key, std::move(value));
  noteChange(key);
}

void SettingsStore::noteChange(const QString& key) {
  ++revision_;
  scheduleWrite();
  emit changed(key);
}

void SettingsStore::scheduleWrite() {
  // A write in progress schedules the next one when it completes.
  if (!loaded_ || writing_ || writeTimer_.isActive() || timerRequested_) return;
  // Starting a timer costs more than a setter may take, so the setter only posts the request and
  // the event loop starts the timer.
  timerRequested_ = true;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        timerRequested_ = false;
        if (writing_ || writeTimer_.isActive() || revision_ == savedRevision_) return;
        writeTimer_ = scheduler_.singleShot(kWriteDelayMs, [this] { startWrite(); });
      },
      Qt::QueuedConnection);
}

void SettingsStore::startWrite() {
  writeTimer_.cancel();
  writing_ = true;
  writingRevision_ = revision_;
  // The copy shares its data with values_ until the next change, which then copies the table
  // (not the texts); the worker never sees a change made after this point.
  worker_ = QtConcurrent::run([path = filePath_, snapshot = values_] {
    return SettingsFile::write(path, SettingsFile::encode(snapshot));
  });
  writeDone_ =
      worker_.then(&context_, [this](const std::optional<QString>& error) { finishWrite(error); });
}

void SettingsStore::finishWrite(const std::optional<QString>& error) {
  writing_ = false;
  if (error) {
    log().warn(u"could not save settings, changes kept in memory", kCategory,
               {{QStringLiteral("path"), filePath_}, {QStringLiteral("error"), *error}});
    // Said once for a spell of failures (or not again when the start said it already).
    if (!writeFailing_) {
      writeFailing_ = true;
      emit saveFailed(unwritableText(filePath_));
    }
  } else {
    writeFailing_ = false;
    savedRevision_ = writingRevision_;
    ++writeCount_;
    log().debug(u"settings saved", kCategory);
  }
  // Changes made during the write go out with the next one; a failed write is retried only when
  // something changes again, not in a loop.
  if (revision_ != writingRevision_) scheduleWrite();
}

QCoro::Task<void> SettingsStore::flush() {
  if (!loaded_) co_return;
  while (writing_) {
    QFuture<void> done = writeDone_;
    co_await done;
  }
  if (revision_ == savedRevision_) co_return;
  startWrite();
  while (writing_) {
    QFuture<void> done = writeDone_;
    co_await done;
  }
}

}  // namespace voxpile
