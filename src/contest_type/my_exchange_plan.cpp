/*
 * Holds the shared serial-only plan, built on first use.
 */
#include "contest_type/my_exchange_plan.h"

namespace voxpile {

const MyExchangePlan& MyExchangePlan::serialOnlyPlan() {
  static const MyExchangePlan plan({}, true, kSerialWidth);
  return plan;
}

}  // namespace voxpile
