/*
 * Checks how a phonic type is read from and written to settings. The fixture's store and settings
 * views belong to one temporary settings object, so a raw value put in the store is what the typed
 * getter reads, and the setter's result can be read back raw.
 */
#include "audio/phonic_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "support/temp_settings.h"

namespace voxpile {
namespace {

using ::testing::Optional;

class PhonicTypeSettingTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  // Built from scheduler_, so it must stay declared after it.
  TempSettings temp_{scheduler_};
  SettingsStore& store_ = temp_.store();
  AppSettings& settings_ = temp_.settings();
};

TEST_F(PhonicTypeSettingTest, PhonicTypeReadsTheStoredIndexAndAnythingElseAsStandard) {
  const std::pair<qint64, PhonicType> cases[] = {
      {0, PhonicType::Standard}, {1, PhonicType::Location},  {2, PhonicType::Mixed},
      {5, PhonicType::Standard}, {-1, PhonicType::Standard}, {3, PhonicType::Standard},
  };
  for (const auto& [index, type] : cases) {
    store_.setInt(QStringLiteral("setting_phonic_type"), index);
    EXPECT_EQ(phonicType(settings_), type) << index;
  }
  // The text "1" is not accepted as index 1: a value stored with the wrong type falls back to
  // Standard.
  store_.setString(QStringLiteral("setting_phonic_type"), QStringLiteral("1"));
  EXPECT_EQ(phonicType(settings_), PhonicType::Standard);

  setPhonicType(settings_, PhonicType::Mixed);
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_phonic_type")), Optional(2));
}

}  // namespace
}  // namespace voxpile
