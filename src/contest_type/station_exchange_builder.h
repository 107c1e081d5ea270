// Builds the operator's exchange text for a session and prepares exchanges for voicing.
#pragma once

#include <QString>
#include <QStringView>

#include "contest_type/my_exchange_plan.h"
#include "contest_type/station_exchange_config.h"

namespace voxpile {

class DxccManager;

class StationExchangeBuilder {
 public:
  // `dxcc` must outlive the builder. audioPadWidth: digits an all-digit exchange is padded to
  // before it is spoken (0 for none).
  StationExchangeBuilder(MyExchangePlan plan, StationExchangeConfig config, QString stationCallsign,
                         const DxccManager& dxcc, int audioPadWidth);

  const MyExchangePlan& plan() const { return plan_; }
  const StationExchangeConfig& config() const { return config_; }
  const QString& stationCallsign() const { return stationCallsign_; }
  int audioPadWidth() const { return audioPadWidth_; }

  // Serial-only plans: the serial number padded to the plan's serial width (1 -> 001, 1000 ->
  // 1000). Otherwise the fields' values in plan order (stored value, else the field's default;
  // fields without a value are left out; numbers formatted to the field's padWidth), joined by
  // one blank.
  QString buildMyExchange(int serialNumber) const;
  // Trimmed; an all-digit exchange is formatted to audioPadWidth (CQ WPX 7 -> 007, CQ WW 5 -> 05),
  // anything else stays as it is.
  QString formatExchangeForAudio(QStringView exchange) const;

 private:
  MyExchangePlan plan_;
  StationExchangeConfig config_;
  QString stationCallsign_;
  const DxccManager* dxcc_;
  int audioPadWidth_;
};

}  // namespace voxpile
