/*
 * Keeps the selected contest's definition in step with the stored contest id and emits changed
 * only when the definition becomes a different one.
 */
#include "ui/settings/contest_setting_cubit.h"

#include "contest_type/contest_registry.h"
#include "settings/app_settings.h"

namespace voxpile {

ContestSettingCubit::ContestSettingCubit(AppSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      definition_(&ContestRegistry::byId(settings.contestId())) {}

void ContestSettingCubit::changeContest(const QString& id) {
  settings_.setContestId(id);
  setState(ContestRegistry::byId(id));
}

void ContestSettingCubit::reload() { setState(ContestRegistry::byId(settings_.contestId())); }

void ContestSettingCubit::setState(const ContestDefinition& definition) {
  // Compares addresses, not contents, so it relies on the registry returning the same object for
  // the same id.
  if (&definition == definition_) return;
  definition_ = &definition;
  emit changed(definition);
}

}  // namespace voxpile
