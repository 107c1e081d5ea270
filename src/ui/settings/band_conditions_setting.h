// The "Band conditions" card of the settings column: whether the next session's band fades
// (QSB), crackles with static (QRN), carries other stations' speech (QRM) and spreads its
// stations from weak to strong, and whether the receiver's passband is on. Each switch is stored
// at once and holds from the next session on; the card is locked while a session runs.
#pragma once

#include <QList>
#include <QWidget>

#include "training/band_conditions.h"

namespace voxpile {

class AppSettings;
class SwitchRow;

class BandConditionsSetting : public QWidget {
  Q_OBJECT

 public:
  // `settings` must outlive the card.
  explicit BandConditionsSetting(AppSettings& settings, QWidget* parent = nullptr);

  // One row per condition, in the order of bandConditionInfos().
  const QList<SwitchRow*>& rows() const { return rows_; }
  // Brings the switches up to date with the store.
  void reload();

 private:
  AppSettings& settings_;
  QList<SwitchRow*> rows_;
};

}  // namespace voxpile
