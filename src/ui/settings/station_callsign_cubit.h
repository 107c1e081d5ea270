// The station callsign of the settings column.
#pragma once

#include <QObject>
#include <QString>

namespace voxpile {

class AppSettings;

namespace detail {

// The station callsign as typed into the "Callsign" field.
class StationCallsignCubit : public QObject {
  Q_OBJECT

 public:
  explicit StationCallsignCubit(AppSettings& settings, QObject* parent = nullptr);

  const QString& state() const { return callsign_; }

  // Stores the text as the station callsign; the state becomes the text.
  void onCallSignChange(const QString& text);
  // Takes the stored callsign when it differs from the state.
  void reload();

 signals:
  void changed(const QString& callsign);

 private:
  void setState(const QString& callsign);

  AppSettings& settings_;
  QString callsign_;
};

}  // namespace detail
}  // namespace voxpile
