// The CQ WPX contest type: serial-number exchanges, prefix multipliers, penalties for wrong
// callsigns.
#pragma once

#include "contest_type/contest_type.h"
#include "contest_type/exchange_manager.h"
#include "contest_type/station_exchange_builder.h"
#include "contest_type/wpx_score_calculator.h"

namespace voxpile {

class CqWpxContestType final : public ContestType {
 public:
  // The calculator and the builder are fixed here, once, for the whole session.
  CqWpxContestType(WpxScoreCalculator scoreCalculator, StationExchangeBuilder builder)
      : scoreCalculator_(std::move(scoreCalculator)), builder_(std::move(builder)) {}

  const ExchangeManager& exchangeManager() const override { return exchangeManager_; }
  const ScoreCalculator& scoreCalculator() const override { return scoreCalculator_; }
  QString allowExchangeRegex() const override { return QStringLiteral("[0-9]"); }
  QString buildMyExchange(int serialNumber) const override {
    return builder_.buildMyExchange(serialNumber);
  }
  QString formatExchangeForAudio(QStringView exchange) const override {
    return builder_.formatExchangeForAudio(exchange);
  }

  const StationExchangeBuilder& builder() const { return builder_; }

 private:
  const detail::CqWpxExchangeManager exchangeManager_;
  const WpxScoreCalculator scoreCalculator_;
  const StationExchangeBuilder builder_;
};

}  // namespace voxpile
