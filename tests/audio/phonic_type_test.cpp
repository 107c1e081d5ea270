#include "audio/phonic_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "common/manual_scheduler.h"
#include "settings/settings_store.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::Optional;

class PhonicTypeSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    waitOrThrow(store_.load());
  }

  QTemporaryDir dir_;
  ManualScheduler scheduler_;
  SettingsStore store_{dir_.filePath(QStringLiteral("settings.json")), scheduler_};
  AppSettings settings_{store_};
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
  store_.setString(QStringLiteral("setting_phonic_type"), QStringLiteral("1"));
  EXPECT_EQ(phonicType(settings_), PhonicType::Standard);

  setPhonicType(settings_, PhonicType::Mixed);
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_phonic_type")), Optional(2));
}

}  // namespace
}  // namespace voxpile
