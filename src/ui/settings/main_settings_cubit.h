// State holders of the settings column: whether a session runs (which locks the column), the
// chosen contest, and the station callsign.
#pragma once

#include <QObject>
#include <QString>

#include "contest_type/contest_definition.h"

namespace voxpile {

class AppSettings;
class ContestManager;

// True while a session runs, following the session owner.
class MainSettingsCubit : public QObject {
  Q_OBJECT

 public:
  // `manager` must outlive the cubit.
  explicit MainSettingsCubit(ContestManager& manager, QObject* parent = nullptr);

  bool state() const { return running_; }

 signals:
  void changed(bool running);

 private:
  bool running_;
};

// The contest chosen in the "Contest" card.
class ContestSettingCubit : public QObject {
  Q_OBJECT

 public:
  // `settings` must outlive the cubit.
  explicit ContestSettingCubit(AppSettings& settings, QObject* parent = nullptr);

  const ContestDefinition& state() const { return *definition_; }

  // Stores `id` as the contest; the state becomes its definition (CQ WPX for an unknown id).
  void changeContest(const QString& id);
  // Takes the stored contest when it differs from the state (it was changed elsewhere).
  void reload();

 signals:
  void changed(const voxpile::ContestDefinition& definition);

 private:
  void setState(const ContestDefinition& definition);

  AppSettings& settings_;
  const ContestDefinition* definition_;
};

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
