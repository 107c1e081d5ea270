// CQ WPX scoring: 3 points for a contact outside the operator's continent, else 1; one
// multiplier per distinct WPX prefix worked.
#pragma once

#include <QString>

#include "contest_type/score_calculator.h"

namespace voxpile {

class DxccManager;

class WpxScoreCalculator final : public ScoreCalculator {
 public:
  // `dxcc` must outlive the calculator. `myContinent` is the operator's continent, empty when
  // unknown.
  WpxScoreCalculator(const DxccManager& dxcc, QString myContinent)
      : dxcc_(&dxcc), myContinent_(std::move(myContinent)) {}

  ScoreData calculateScore(const QList<QsoTableData>& qsos) const override;
  // Correct when callsign and exchange are right; Incorrect when only the exchange is wrong;
  // Penalty when the callsign is wrong.
  CorrectnessType calculateCorrectness(const QsoTableData& qso) const override;

  const QString& myContinent() const { return myContinent_; }

 private:
  // 3 when the worked station's continent is known and differs from the operator's, else 1.
  int obtainQsoBasePoint(const QsoTableData& qso) const;

  const DxccManager* dxcc_;
  QString myContinent_;
};

}  // namespace voxpile
