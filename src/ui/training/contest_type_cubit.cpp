/*
 * Follows the contest types announced by the manager and hands on each one's exchange pattern
 * until dispose() ends the subscription.
 */
#include "ui/training/contest_type_cubit.h"

#include "contest_run/contest_manager.h"
#include "contest_type/contest_type.h"

namespace voxpile::detail {

ContestTypeCubit::ContestTypeCubit(ContestManager& manager, QObject* parent) : QObject(parent) {
  subscription_ = connect(&manager, &ContestManager::contestTypeStream, this,
                          [this](const std::shared_ptr<const ContestType>& type) {
                            // An announcement without a type changes nothing, so the last pattern
                            // stays in force.
                            if (!type) return;
                            pattern_ = type->allowExchangeRegex();
                            emit changed(pattern_);
                          });
}

void ContestTypeCubit::dispose() { disconnect(subscription_); }

}  // namespace voxpile::detail
