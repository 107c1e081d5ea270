// Every change of the settings store is announced at once with its key, so that screens can show
// values changed elsewhere.
#include <gtest/gtest.h>

#include <QStringList>

#include "common/manual_scheduler.h"
#include "support/temp_settings.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

TEST(SettingsStoreChanged, EverySetAndEveryRealRemovalIsAnnouncedWithItsKey) {
  ManualScheduler scheduler;
  TempSettings settings(scheduler);
  SettingsStore& store = settings.store();
  QStringList announced;
  QObject::connect(&store, &SettingsStore::changed, [&](const QString& key) {
    // The new value is readable when the change is announced.
    announced.append(key + u'=' + store.getString(key).value_or(u"<none>"_s));
  });

  settings.settings().setContestId(u"JIDX-SSB"_s);
  store.setString(u"a"_s, u"1"_s);
  store.remove(u"a"_s);
  store.remove(u"never-set"_s);                       // nothing changes, nothing is announced
  settings.settings().setQuestionSeed(std::nullopt);  // absent already: nothing either
  EXPECT_EQ(announced, (QStringList{u"setting_contest_id=JIDX-SSB"_s, u"a=1"_s, u"a=<none>"_s}));
}

}  // namespace
}  // namespace voxpile
