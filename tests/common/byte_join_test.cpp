/*
 * Checks that byte arrays are joined in list order, both directly and on the worker pool, with the
 * direct result as the reference.
 */
#include "common/byte_join.h"

#include <gtest/gtest.h>

#include "support/wait.h"

namespace voxpile {
namespace {

TEST(ConcatUint8List, JoinsInListOrder) {
  EXPECT_EQ(concatUint8ListSync({}), QByteArray());
  EXPECT_EQ(concatUint8ListSync({QByteArray(), QByteArray()}), QByteArray());
  // The explicit lengths keep the zero byte inside the third part: 2 + 0 + 3 + 2 = 7.
  EXPECT_EQ(concatUint8ListSync({"ab", QByteArray(), QByteArray("c\0d", 3), "ef"}),
            QByteArray("abc\0def", 7));
}

TEST(ConcatUint8List, WorkerPoolVersionGivesTheSameBytes) {
  QList<QByteArray> parts;
  for (int i = 0; i < 50; ++i) parts.append(QByteArray(1000 + i, static_cast<char>('a' + i % 26)));
  const QByteArray joined = waitOrThrow(concatUint8List(parts));
  EXPECT_EQ(joined, concatUint8ListSync(parts));
  // The parts grow from 1000 to 1049 bytes, 51225 in total.
  EXPECT_EQ(joined.size(), 50 * 1000 + 49 * 50 / 2);
  EXPECT_TRUE(waitOrThrow(concatUint8List({})).isEmpty());
}

}  // namespace
}  // namespace voxpile
