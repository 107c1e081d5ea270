/*
 * Builds one switch per band condition and ties it to the settings: a toggle writes its condition
 * to the store, and reload copies the stored values back into the switches. The constructor ends
 * with a reload, so the card starts from what is stored.
 */
#include "ui/settings/band_conditions_setting.h"

#include <QVBoxLayout>

#include "settings/app_settings.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"

namespace voxpile {

BandConditionsSetting::BandConditionsSetting(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  setObjectName(QStringLiteral("bandConditionsSetting"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme::metrics::kSpacingMedium);
  for (const BandConditionInfo& info : bandConditionInfos()) {
    auto* row = new SwitchRow(info.label, info.description, this);
    row->setObjectName(QStringLiteral("bandCondition_") + info.id);
    markLocked(row);
    column->addWidget(row);
    rows_.append(row);
    connect(row, &SwitchRow::toggled, this, [this, row, id = info.id](bool on) {
      settings_.setBandCondition(id, on);
      row->setChecked(on);
    });
  }
  reload();
}

void BandConditionsSetting::reload() {
  const QList<BandConditionInfo>& infos = bandConditionInfos();
  for (qsizetype i = 0; i < infos.size(); ++i) {
    const bool on = settings_.bandCondition(infos[i].id);
    // Rows and conditions are matched by index, which holds because the constructor added the rows
    // in this same order.
    if (rows_[i]->isChecked() != on) rows_[i]->setChecked(on);
  }
}

}  // namespace voxpile
