// The settings column of the training screen: the "Contest", "Station", "Options", "Band
// conditions" and "Diagnostics" cards, scrolled together. Every change is stored at once; while a session runs the
// column keeps still (no control takes the focus, and those that shape a session are disabled).
// Changes stored anywhere else show here at once.
#pragma once

#include <QScrollArea>

#include "ui/widgets/settings_hooks.h"
#include "ui/widgets/theme.h"

namespace voxpile {

class AppSettings;
class BandConditionsSetting;
class ContestManager;
class ContestSettingCubit;
class DiagnosticsSetting;
class DxccManager;
class MainSettingsCubit;
class OptionsSetting;
class SettingItem;
class SettingsStore;

namespace detail {
class ContestSettings;
class StationCallsignCubit;
class StationSettings;
}  // namespace detail

class MainSettings : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWidth = 370;
  static constexpr int kCardSpacing = theme::metrics::kSpacingMedium;

  // `settings` works over `store`; the services must outlive the column.
  MainSettings(AppSettings& settings, SettingsStore& store, ContestManager& manager,
               const DxccManager& dxcc, DiagnosticsSource diagnostics, ShowToast showToast,
               QWidget* parent = nullptr);
  ~MainSettings() override;

  MainSettingsCubit& cubit() const { return *running_; }
  // The cards, top to bottom: "Contest", "Station", "Options", "Band conditions", "Diagnostics".
  QList<SettingItem*> cards() const;
  detail::ContestSettings& contestSettings() const { return *contestCard_; }
  detail::StationSettings& stationSettings() const { return *stationCard_; }
  OptionsSetting& optionsSetting() const { return *optionsCard_; }
  BandConditionsSetting& bandConditionsSetting() const { return *bandCard_; }
  DiagnosticsSetting& diagnosticsSetting() const { return *diagnosticsCard_; }

  // Shows what the store holds now (also done on the next turn of the event loop after any
  // change of the store).
  void reload();

 signals:
  // "Review past sessions" was pressed: the past sessions dialog is to be opened.
  void pastSessionsRequested();
  // "Progress" was pressed: the progress view is to be opened.
  void progressRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleReload();
  void lock(bool running);
  // Tab goes through the column's controls in the order they are shown: top to bottom, then left
  // to right. Set once the column is laid out, and again when its cards change.
  void scheduleTabOrder();
  void orderTabs();

  AppSettings& settings_;
  MainSettingsCubit* running_;
  ContestSettingCubit* contest_;
  detail::StationCallsignCubit* callsign_;
  detail::ContestSettings* contestCard_;
  detail::StationSettings* stationCard_;
  OptionsSetting* optionsCard_;
  BandConditionsSetting* bandCard_;
  DiagnosticsSetting* diagnosticsCard_;
  QList<SettingItem*> cards_;
  bool reloadPending_ = false;
};

}  // namespace voxpile
