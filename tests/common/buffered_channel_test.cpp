/*
 * Checks a queue that holds values until one listener attaches and then hands them over from the
 * event loop. Since delivery is posted and not made on the spot, the tests call
 * ManualScheduler::drainEvents() before they look at what arrived.
 */
#include "common/buffered_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;

// Draining events with no listener must not lose the two early values; they then come ahead of the
// one added after listen().
TEST(BufferedChannelTest, KeepsValuesUntilTheListenerAttachesThenDeliversInOrderLater) {
  BufferedChannel<int> channel;
  channel.add(10001);
  channel.add(10002);
  ManualScheduler::drainEvents();
  EXPECT_EQ(channel.bufferedCount(), 2u);

  std::vector<int> got;
  channel.listen([&](const int& v) { got.push_back(v); });
  EXPECT_TRUE(got.empty()) << "delivery never happens inside listen()";
  channel.add(10003);
  EXPECT_TRUE(got.empty()) << "delivery never happens inside add()";
  ManualScheduler::drainEvents();
  EXPECT_THAT(got, ElementsAre(10001, 10002, 10003));
  EXPECT_EQ(channel.bufferedCount(), 0u);
}

TEST(BufferedChannelTest, HasASingleListener) {
  BufferedChannel<int> channel;
  channel.listen([](const int&) {});
  EXPECT_THROW(channel.listen([](const int&) {}), std::logic_error);
}

// Closing with a value still buffered and nobody listening is allowed. The value outlives the
// close, but further adds throw.
TEST(BufferedChannelTest, CloseRunsDoneAfterTheLastValue) {
  BufferedChannel<QString> channel;
  std::vector<QString> got;
  channel.add("a");
  channel.close();
  EXPECT_THROW(channel.add("late"), std::logic_error);
  channel.listen([&](const QString& v) { got.push_back(v); }, [&] { got.push_back("done"); });
  ManualScheduler::drainEvents();
  EXPECT_THAT(got, ElementsAre("a", "done"));
}

// The callback cancels its own channel while 3 is still waiting, so 3 is discarded. Adding 4
// afterwards neither throws nor delivers.
TEST(BufferedChannelTest, CancelStopsDeliveryEvenMidway) {
  BufferedChannel<int> channel;
  std::vector<int> got;
  channel.listen([&](const int& v) {
    got.push_back(v);
    if (v == 2) channel.cancel();
  });
  for (int v : {1, 2, 3}) channel.add(v);
  ManualScheduler::drainEvents();
  channel.add(4);
  ManualScheduler::drainEvents();
  EXPECT_THAT(got, ElementsAre(1, 2));
  EXPECT_FALSE(channel.hasListener());
}

TEST(BufferedChannelTest, DestroyedChannelDeliversNothing) {
  // Declared outside the block so that a late delivery would still write to a living vector and be
  // seen.
  std::vector<int> got;
  {
    BufferedChannel<int> channel;
    channel.listen([&](const int& v) { got.push_back(v); });
    channel.add(1);
  }
  ManualScheduler::drainEvents();
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace voxpile
