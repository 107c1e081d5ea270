#include "ui/settings/main_settings.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <QVBoxLayout>

#include "contest_run/contest_manager.h"
#include "settings/settings_store.h"
#include "ui/settings/band_conditions_setting.h"
#include "ui/settings/contest_setting_cubit.h"
#include "ui/settings/contest_settings.h"
#include "ui/settings/diagnostics_setting.h"
#include "ui/settings/main_settings_cubit.h"
#include "ui/settings/options_setting.h"
#include "ui/settings/setting_item.h"
#include "ui/settings/station_callsign_cubit.h"
#include "ui/widgets/settings_controls.h"

namespace voxpile {

MainSettings::MainSettings(AppSettings& settings, SettingsStore& store, ContestManager& manager,
                           const DxccManager& dxcc, DiagnosticsSource diagnostics,
                           ShowToast showToast, QWidget* parent)
    : QScrollArea(parent),
      settings_(settings),
      running_(new MainSettingsCubit(manager, this)),
      contest_(new ContestSettingCubit(settings, this)),
      callsign_(new detail::StationCallsignCubit(settings, this)) {
  setObjectName(QStringLiteral("mainSettings"));
  setAccessibleName(QStringLiteral("Settings"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);

  // Everything is made in its final place, the column inside the viewport and each card's content
  // inside its card: a widget given a new parent after its style was applied has the whole style
  // sheet matched again, child by child.
  auto* column = new QWidget(viewport());
  column->setObjectName(QStringLiteral("mainSettingsColumn"));
  // The cards stand on the page's colour, painted here (by the style sheet) so that scrolling only
  // moves pixels; outlined fields lie on their card's colour.
  column->setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kCardSpacing);
  const auto card = [this, column, layout](const QString& title) {
    auto* item = new SettingItem(title, column);
    layout->addWidget(item);
    cards_.append(item);
    return item;
  };
  SettingItem* contest = card(QStringLiteral("Contest"));
  contestCard_ = new detail::ContestSettings(*contest_, contest);
  contest->setChild(contestCard_);
  SettingItem* station = card(QStringLiteral("Station"));
  stationCard_ =
      new detail::StationSettings(*contest_, *callsign_, *running_, settings, dxcc, station);
  station->setChild(stationCard_);
  SettingItem* options = card(QStringLiteral("Options"));
  optionsCard_ = new OptionsSetting(settings, showToast, options);
  const ContestDataManager& services = manager.dataManager();
  optionsCard_->setVoiceKeyerServices(
      {settings, dxcc, services.audioLoader(), services.audioPlayer()});
  options->setChild(optionsCard_);
  SettingItem* band = card(QStringLiteral("Band conditions"));
  bandCard_ = new BandConditionsSetting(settings, band);
  band->setChild(bandCard_);
  SettingItem* diagnosticsItem = card(QStringLiteral("Diagnostics"));
  diagnosticsCard_ =
      new DiagnosticsSetting(settings, std::move(diagnostics), showToast, diagnosticsItem);
  diagnosticsItem->setChild(diagnosticsCard_);
  layout->addStretch(1);
  setWidget(column);

  connect(optionsCard_, &OptionsSetting::pastSessionsRequested, this,
          &MainSettings::pastSessionsRequested);
  connect(optionsCard_, &OptionsSetting::progressRequested, this,
          &MainSettings::progressRequested);
  // Tab onto a control scrolled out of view brings it into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && widget() != nullptr && widget()->isAncestorOf(now)) {
      ensureWidgetVisible(now, 0, kCardSpacing);
    }
  });
  connect(&store, &SettingsStore::changed, this, &MainSettings::scheduleReload);
  connect(running_, &MainSettingsCubit::changed, this, &MainSettings::lock);
  if (running_->state()) lock(true);
}

MainSettings::~MainSettings() = default;

QList<SettingItem*> MainSettings::cards() const { return cards_; }

void MainSettings::scheduleReload() {
  // Three settings stored in one turn of the event loop lead to one reload.
  if (reloadPending_) return;
  reloadPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before reload(), so that a change stored during it queues another one instead of
        // being lost.
        reloadPending_ = false;
        reload();
      },
      Qt::QueuedConnection);
}

void MainSettings::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  scheduleTabOrder();
}

void MainSettings::scheduleTabOrder() {
  // Queued so that the showing or reload that asked for it finishes first. Several queued calls do
  // no harm, since each sets the order anew.
  QMetaObject::invokeMethod(this, &MainSettings::orderTabs, Qt::QueuedConnection);
}

void MainSettings::orderTabs() {
  QWidget* column = widget();
  if (column == nullptr) return;
  // Applies a pending layout now; otherwise the positions compared below could be stale.
  column->layout()->activate();
  // Every control Tab can reach, top to bottom and left to right as the column shows them.
  QList<QWidget*> controls;
  for (QWidget* child : column->findChildren<QWidget*>()) {
    // isVisibleTo asks whether a control is hidden within the column, not whether the column
    // itself is on screen. A control with a focus proxy hands its focus on, so it is left out.
    if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(column) &&
        child->focusProxy() == nullptr) {
      controls.append(child);
    }
  }
  // Controls sit at different depths inside the cards; mapping them to the column makes their
  // positions comparable.
  const auto position = [column](const QWidget* w) { return w->mapTo(column, QPoint(0, 0)); };
  std::stable_sort(controls.begin(), controls.end(), [&](const QWidget* a, const QWidget* b) {
    const QPoint pa = position(a);
    const QPoint pb = position(b);
    // Controls at (200, 40), (0, 90) and (10, 40) end up as (10, 40), (200, 40), (0, 90).
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  // Chained from the front: A, B, C give the pairs A-B and B-C. Fewer than two controls make no
  // pair.
  for (qsizetype i = 1; i < controls.size(); ++i) setTabOrder(controls[i - 1], controls[i]);
}

void MainSettings::reload() {
  // Contest and callsign go first: their changed signals rebuild the exchange inputs, so that
  // reloadExchangeValues() then works on the inputs of the current contest and callsign.
  contest_->reload();
  callsign_->reload();
  stationCard_->reloadExchangeValues();
  optionsCard_->reload();
  bandCard_->reload();
  diagnosticsCard_->reload();
  // The station card's exchange fields follow the contest: their place in the order too.
  scheduleTabOrder();
}

void MainSettings::lock(bool running) { applySessionLock(this, running); }

}  // namespace voxpile
