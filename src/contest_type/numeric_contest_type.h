// The contest type of the numeric contests (CQ WW, ARRL DX, IARU HF, JIDX).
#pragma once

#include "contest_type/contest_type.h"
#include "contest_type/exchange_manager.h"
#include "contest_type/numeric_score_calculator.h"
#include "contest_type/station_exchange_builder.h"

namespace voxpile::detail {

// Bundles the parts createContestType picked for a numeric contest and hands them to the session
// engine. Typed and generated exchanges go through the exchange manager, scoring through the
// calculator, and the operator's own exchange and voiced exchanges through the builder. The parts
// are taken by value and const, so the rules cannot change during a session.
class NumericContestType final : public ContestType {
 public:
  NumericContestType(NumericExchangeManager exchangeManager, QString allowExchangeRegex,
                     NumericScoreCalculator scoreCalculator, StationExchangeBuilder builder)
      : exchangeManager_(std::move(exchangeManager)),
        allowExchangeRegex_(std::move(allowExchangeRegex)),
        scoreCalculator_(std::move(scoreCalculator)),
        builder_(std::move(builder)) {}

  // The reference points into this object and is valid only while the contest type lives.
  const ExchangeManager& exchangeManager() const override { return exchangeManager_; }
  const ScoreCalculator& scoreCalculator() const override { return scoreCalculator_; }
  QString allowExchangeRegex() const override { return allowExchangeRegex_; }
  QString buildMyExchange(int serialNumber) const override {
    return builder_.buildMyExchange(serialNumber);
  }
  QString formatExchangeForAudio(QStringView exchange) const override {
    return builder_.formatExchangeForAudio(exchange);
  }

  const StationExchangeBuilder& builder() const { return builder_; }

 private:
  const NumericExchangeManager exchangeManager_;
  // Copied from the definition at construction, so the definition is not asked again.
  const QString allowExchangeRegex_;
  const NumericScoreCalculator scoreCalculator_;
  const StationExchangeBuilder builder_;
};

}  // namespace voxpile::detail
