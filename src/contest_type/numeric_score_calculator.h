// Scoring of the numeric contests: the definition's QSO points, and one multiplier per distinct
// DXCC entity worked plus one per distinct exchange received.
#pragma once

#include <QString>
#include <functional>

#include "contest_type/score_calculator.h"
#include "contest_type/station_lookup.h"

namespace voxpile {

class DxccManager;

namespace detail {

class NumericScoreCalculator final : public ScoreCalculator {
 public:
  // The definition's QSO points, from the worked station and the operator's station.
  using PointsFor = std::function<int(const StationLookup& worked, const StationLookup& station)>;

  // `dxcc` must outlive the calculator.
  NumericScoreCalculator(QString stationCallsign, const DxccManager& dxcc, PointsFor pointsFor)
      : stationCallsign_(std::move(stationCallsign)),
        dxcc_(&dxcc),
        pointsFor_(std::move(pointsFor)) {}

  // Multipliers: the distinct texts "dxcc-<entity of the logged callsign>" (-1 when unknown) and
  // "exchange-<exchange really sent>" over the unique contacts.
  ScoreData calculateScore(const QList<QsoTableData>& qsos) const override;
  // Correct when callsign and exchange are right, otherwise Incorrect; never Penalty.
  CorrectnessType calculateCorrectness(const QsoTableData& qso) const override;

 private:
  QString stationCallsign_;
  const DxccManager* dxcc_;
  PointsFor pointsFor_;
};

}  // namespace detail
}  // namespace voxpile
