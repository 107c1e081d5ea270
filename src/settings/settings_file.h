// The settings file on disk: one JSON object, one key per setting.
//
//   {
//     "setting_audio_volume": 0.8,
//     "setting_contest_duration": 60,
//     "setting_session_history": ["...", "..."]
//   }
//
// Whole numbers are written as integer literals and real numbers always with a fraction or an
// exponent ("1.0", not "1"), so reading the file back gives every value the kind it was written
// with. Values of any other JSON shape (objects, null, arrays that hold more than text) are kept as
// they are and written back unchanged, so a file touched by a newer version loses nothing.
//
// Everything here is plain blocking file work without logging, safe to run on a worker thread; the
// store decides what to log.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace voxpile {

// One stored value: text, whole number, real number, flag, list of texts, or a JSON value of some
// other shape that was found in the file.
using SettingValue = std::variant<QString, qint64, double, bool, QStringList, QJsonValue>;
using SettingValues = QHash<QString, SettingValue>;

// What reading the settings file found.
struct SettingsFileRead {
  enum class Outcome {
    Missing,     // there is no file: start from the defaults
    Loaded,      // `values` holds the file's content
    Corrupt,     // not a JSON object; `problem` says why
    Unreadable,  // the file exists but could not be read; `problem` says why
  };
  Outcome outcome = Outcome::Missing;
  SettingValues values;
  QString problem;
  // For a corrupt or unreadable file: where it was moved to, or empty when moving it failed, in
  // which case `moveError` says why.
  QString keptAs;
  QString moveError;
};

class SettingsFile {
 public:
  // The file's text for `values`, keys in sorted order.
  static QByteArray encode(const SettingValues& values);
  // The values in `json`, or nothing when it is not a JSON object (`error` then says why).
  static std::optional<SettingValues> decode(const QByteArray& json, QString* error = nullptr);

  // Reads and decodes the file at `path`. A file that is not a JSON object is renamed to
  // "<path>.corrupt-<yyyyMMdd-HHmmss-zzz UTC>" and one that cannot be read to
  // "<path>.unreadable-<timestamp>", so the next write cannot replace it.
  static SettingsFileRead read(const QString& path);
  // Replaces the file at `path` with `bytes`, creating its directory when needed. The bytes go to
  // a temporary file that is renamed over `path` only once complete and synced, so a crash or a
  // failure at any point leaves the previous file whole. Returns the reason on failure.
  static std::optional<QString> write(const QString& path, const QByteArray& bytes);
};

}  // namespace voxpile
