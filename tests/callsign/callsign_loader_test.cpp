/*
 * Checks how a callsign file becomes a list of lines. The fixture redirects the process-wide asset
 * store to a temporary folder, each test writes the bytes it needs there, and a loader then reads
 * them through waitOrThrow. The root has to be put back afterwards, because the last test reads
 * the real pool from it.
 */
#include "callsign/callsign_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <exception>

#include "callsign/callsign_text.h"
#include "common/asset_store.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;


// Points the asset store at a temporary root holding a callsign file of our own.
class CallsignLoaderTest : public ::testing::Test {
 protected:
  // If an assertion here fails, the test body is skipped but TearDown still runs, so restoring the
  // root is harmless even when it was not yet changed.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(u"assets/callsign"_s));
    AssetStore::setRootForTesting(dir_.path());
  }
  void TearDown() override { AssetStore::setRootForTesting(savedRoot_); }

  // The file is closed when the helper returns, so the bytes are on disk before a loader opens it.
  // Truncating lets a loop write one case over another.
  void writePool(const QByteArray& bytes) {
    QFile file(dir_.path() + u"/assets/callsign/callsigns.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Initialised when the fixture is constructed, before SetUp replaces the root.
  QString savedRoot_ = AssetStore::root();
  QTemporaryDir dir_;
};

// The final newline ends the third, empty line and does not start a fourth.
TEST_F(CallsignLoaderTest, KeepsEveryLineRawAndInOrder) {
  writePool(" w1aw \nW1AW\n\n");
  CallsignLoader loader;
  waitOrThrow(loader.loadCallsigns());
  EXPECT_THAT(loader.callsigns(), ElementsAre(u" w1aw "_s, u"W1AW"_s, u""_s));
  // What the users of the pool do with it: normalised, the first two are the same call.
  EXPECT_EQ(normalizeCallsign(loader.callsigns()[0]), u"W1AW"_s);
  EXPECT_EQ(normalizeCallsign(loader.callsigns()[2]), u""_s);
}

// Compares addresses: separately copied lines would have buffers of their own. The second line
// starts 4 characters in, after "A1A" and one newline, and the third starts 5 further on, because
// "\r\n" takes two.
TEST_F(CallsignLoaderTest, TheLinesPointIntoTheTextReadRatherThanBeingCopiedOutOfIt) {
  writePool("A1A\nB1B\r\nC1C");
  CallsignLoader loader;
  waitOrThrow(loader.loadCallsigns());
  const QStringList& pool = loader.callsigns();
  ASSERT_THAT(pool, ElementsAre(u"A1A"_s, u"B1B"_s, u"C1C"_s));
  EXPECT_EQ(pool[1].constData(), pool[0].constData() + 4);
  EXPECT_EQ(pool[2].constData(), pool[1].constData() + 5);
}

TEST_F(CallsignLoaderTest, SplitsAtEveryKindOfLineBreak) {
  // "\r\n" counts as one break but "\r\r" as two, and in "\n\r\n" the first newline ends a line
  // and the pair ends an empty one. An empty file has no lines, while a lone newline has one. The
  // last literal is split because a hex escape would otherwise swallow the "1A" after it.
  const std::pair<QByteArray, QStringList> cases[] = {
      {"A1A\nB1B\n", {u"A1A"_s, u"B1B"_s}},
      {"A1A\nB1B", {u"A1A"_s, u"B1B"_s}},
      {"A1A\n\nB1B", {u"A1A"_s, u""_s, u"B1B"_s}},
      {"A1A\r\nB1B\rC1C\r\n", {u"A1A"_s, u"B1B"_s, u"C1C"_s}},
      {"A1A\r\rB1B\n\r\n", {u"A1A"_s, u""_s, u"B1B"_s, u""_s}},
      {"\n", {u""_s}},
      {"", {}},
      {"\xc3\x84"
       "1A\n",
       {u"Ä1A"_s}},
  };
  for (const auto& [bytes, expected] : cases) {
    writePool(bytes);
    // A fresh loader for each case, since loads accumulate in the list.
    CallsignLoader loader;
    waitOrThrow(loader.loadCallsigns());
    EXPECT_THAT(loader.callsigns(), ElementsAreArray(expected)) << bytes.toStdString();
  }
}

TEST_F(CallsignLoaderTest, EachLoadAppendsToTheSharedList) {
  writePool("A1A\nB1B");
  CallsignLoader loader;
  // Taken before the first load: the reference must stay valid and show what both loads add.
  QStringList& pool = loader.callsigns();
  waitOrThrow(loader.loadCallsigns());
  waitOrThrow(loader.loadCallsigns());
  EXPECT_THAT(pool, ElementsAre(u"A1A"_s, u"B1B"_s, u"A1A"_s, u"B1B"_s));
}

// No pool is written, so the temporary root has the folder but not the file.
TEST_F(CallsignLoaderTest, MissingAssetFailsTheLoad) {
  CallsignLoader loader;
  EXPECT_THROW(waitOrThrow(loader.loadCallsigns()), AssetError);
  EXPECT_TRUE(loader.callsigns().isEmpty());
}

TEST(CallsignPoolTest, CommittedPoolHoldsOnlyCallsigns) {
  CallsignLoader loader;
  waitOrThrow(loader.loadCallsigns());
  const QStringList& pool = loader.callsigns();
  // Keeps the loop below from passing on an empty or nearly empty pool.
  ASSERT_GT(pool.size(), 1000);
  // The plus sign asks for at least one character, so a blank line in the pool fails too.
  static const QRegularExpression callsign(u"^[A-Z0-9/]+$"_s);
  for (qsizetype i = 0; i < pool.size(); ++i) {
    ASSERT_TRUE(callsign.match(pool[i]).hasMatch())
        << "line " << i + 1 << ": " << pool[i].toStdString();
  }
}

}  // namespace
}  // namespace voxpile
