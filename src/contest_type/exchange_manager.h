// What a contest does with exchanges: normalises the one the operator typed and makes the one
// each calling station sends.
#pragma once

#include <QString>
#include <QStringView>

#include "contest_type/received_exchange.h"

namespace voxpile {

class DxccManager;
class SessionRandom;

class ExchangeManager {
 public:
  virtual ~ExchangeManager() = default;

  // The logged form of a typed exchange.
  virtual QString processExchange(QStringView exchange) const = 0;
  // The exchange `callerCallsign` sends, drawn from the session's exchange stream.
  virtual QString generateExchange(SessionRandom& random, QStringView callerCallsign) const = 0;

 protected:
  ExchangeManager() = default;
  ExchangeManager(const ExchangeManager&) = default;
  ExchangeManager& operator=(const ExchangeManager&) = default;
};

namespace detail {

// Both families log a typed exchange with its leading zeros removed (007 -> 7, 000 -> 0, 05A ->
// 5A), neither trimmed nor case-changed.
class LeadingZeroExchangeManager : public ExchangeManager {
 public:
  QString processExchange(QStringView exchange) const override;
};

// CQ WPX: callers send a serial number from 1 to 3000.
class CqWpxExchangeManager final : public LeadingZeroExchangeManager {
 public:
  QString generateExchange(SessionRandom& random, QStringView callerCallsign) const override;
};

// The numeric contests: callers send what the contest's generator makes for them.
class NumericExchangeManager final : public LeadingZeroExchangeManager {
 public:
  // `dxcc` must outlive the manager.
  NumericExchangeManager(ReceivedExchangeGenerator generator, const DxccManager& dxcc)
      : generator_(generator), dxcc_(&dxcc) {}

  QString generateExchange(SessionRandom& random, QStringView callerCallsign) const override;
  ReceivedExchangeGenerator generator() const { return generator_; }

 private:
  ReceivedExchangeGenerator generator_;
  const DxccManager* dxcc_;
};

}  // namespace detail
}  // namespace voxpile
