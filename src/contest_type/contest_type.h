// ContestType: the rules of the session's contest, bundled for the session engine.
//
// Built once at session start by createContestType and used until the session ends; the
// operator's continent (CQ WPX) and own exchange plan are fixed when it is built.
#pragma once

#include <QString>
#include <QStringView>
#include <memory>

#include "contest_type/exchange_manager.h"
#include "contest_type/score_calculator.h"
#include "contest_type/station_exchange_config.h"

namespace voxpile {

class ContestDefinition;
class DxccManager;

class ContestType {
 public:
  virtual ~ContestType() = default;

  virtual const ExchangeManager& exchangeManager() const = 0;
  virtual const ScoreCalculator& scoreCalculator() const = 0;
  // The pattern one typed character of the Exchange field must match: "[0-9]", or
  // "[0-9A-Za-z]" in ARRL DX.
  virtual QString allowExchangeRegex() const = 0;
  // The operator's exchange for the given serial number (QSOs already logged in the run + 1).
  virtual QString buildMyExchange(int serialNumber) const = 0;
  // A caller's exchange as it is voiced: digits padded, other text unchanged.
  virtual QString formatExchangeForAudio(QStringView exchange) const = 0;

 protected:
  ContestType() = default;
  ContestType(const ContestType&) = default;
  ContestType& operator=(const ContestType&) = default;
};

// The contest type of `definition` for this station. `dxcc` (loaded) and `definition` must
// outlive it; `stationCallsign` is the stored callsign or the empty text, `stationExchange` the
// stored configuration of that contest.
std::shared_ptr<const ContestType> createContestType(const ContestDefinition& definition,
                                                     const DxccManager& dxcc,
                                                     const QString& stationCallsign,
                                                     const StationExchangeConfig& stationExchange);

}  // namespace voxpile
