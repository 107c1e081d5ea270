// The fixed facts of one contest: its names and identifiers, the operator's own exchange, the
// exchange callers send, the characters the Exchange field accepts and how exchanges are voiced.
//
// Definitions are stateless constants shared by everyone (see ContestRegistry); contest types
// built from them may keep references to them.
#pragma once

#include <QString>

#include "contest_type/my_exchange_plan.h"
#include "contest_type/received_exchange.h"
#include "contest_type/station_lookup.h"
#include "db/table_rows.h"

namespace voxpile {

class DxccManager;

class ContestDefinition {
 public:
  virtual ~ContestDefinition() = default;

  // Stable identifier, stored in setting_contest_id and in reviews, e.g. "CQ-WPX".
  virtual QString id() const = 0;
  // Display name, e.g. "CQ WPX".
  virtual QString name() const = 0;
  // The identifier sponsors' log checkers and logging programs know the contest by, as exported
  // logs carry it (Cabrillo's CONTEST:, ADIF's CONTEST_ID), e.g. "CQ-WPX-SSB".
  virtual QString standardContestId() const = 0;
  // Caption of the exchange a calling station sends, e.g. "59 Zone".
  virtual QString exchangeLabel() const = 0;
  // The operator's own exchange; some contests look at the station callsign's DXCC entity.
  // `stationCallsign` is the stored callsign, or the empty text when none is stored.
  virtual MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                        const QString& stationCallsign) const = 0;

  // The generator of the exchange each calling station sends.
  virtual ReceivedExchangeGenerator receivedExchange() const = 0;
  // The pattern one typed character of the Exchange field must match, e.g. "[0-9]".
  virtual QString allowExchangeRegex() const = 0;
  // Digits an all-digit exchange is zero-padded to before it is spoken; 0 for no padding.
  virtual int audioPadWidth() const = 0;

 protected:
  ContestDefinition() = default;
  ContestDefinition(const ContestDefinition&) = default;
  ContestDefinition& operator=(const ContestDefinition&) = default;
};

namespace detail {

// The contests whose exchange is a number or code (zone, prefecture, state, province, power) and
// whose multipliers are DXCC entities and exchanges.
class NumericContestDefinition : public ContestDefinition {
 public:
  // QSO points of one logged contact (the worked station is its logged `callsign`) for the
  // operator's station callsign.
  int pointsFor(const QsoTableData& qso, const DxccManager& dxcc,
                const QString& stationCallsign) const {
    return points(StationLookup(dxcc, qso.callsign), StationLookup(dxcc, stationCallsign));
  }
  // The same from lookups of the worked station and the operator's station, which a caller
  // scoring many contacts shares between them.
  virtual int points(const StationLookup& worked, const StationLookup& station) const = 0;
};

}  // namespace detail
}  // namespace voxpile
