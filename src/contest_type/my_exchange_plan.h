// What the operator sends as his own exchange in one contest.
#pragma once

#include <QList>

#include "contest_type/station_exchange_field.h"

namespace voxpile {

class MyExchangePlan {
 public:
  static constexpr int kSerialWidth = 3;

  explicit MyExchangePlan(QList<StationExchangeField> fields, bool serialOnly = false,
                          int serialWidth = kSerialWidth)
      : fields_(std::move(fields)), serialOnly_(serialOnly), serialWidth_(serialWidth) {}

  // The serial number alone, padded to three digits (CQ WPX).
  static const MyExchangePlan& serialOnlyPlan();

  // The values sent, in order; empty for a serial-only plan.
  const QList<StationExchangeField>& fields() const { return fields_; }
  bool serialOnly() const { return serialOnly_; }
  int serialWidth() const { return serialWidth_; }

 private:
  QList<StationExchangeField> fields_;
  bool serialOnly_ = false;
  int serialWidth_ = kSerialWidth;
};

}  // namespace voxpile
