/*
 * Checks that a captured trace is text with one numbered frame per line, and that an exception
 * turns into a message plus such a trace. A trace comes along just for TracedError, which captures
 * one when it is built; other exceptions give a message or a fixed text.
 */
#include "logging/stack_trace.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(LogStackTrace, ListsNumberedDemangledFrames) {
  const QStringList frames = captureStackTrace(0).split(u'\n');
  ASSERT_GE(frames.size(), 3);
  // A skip count of 0 keeps the capturing function itself as frame 0, while the default count
  // leaves it out.
  EXPECT_TRUE(frames[0].startsWith(u"#0 voxpile::captureStackTrace(int)"_s))
      << frames[0].toStdString();
  EXPECT_TRUE(frames[1].startsWith(u"#1 "_s));
}

TEST(LogStackTrace, SkipsItsOwnFrameByDefault) {
  const QString trace = captureStackTrace();
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_FALSE(trace.contains(u"captureStackTrace"_s)) << trace.toStdString();
  EXPECT_TRUE(trace.startsWith(u"#0 "_s));
}

TEST(LogStackTrace, TracedErrorStartsAtItsThrower) {
  const TracedError error(u"bad"_s);
  EXPECT_STREQ(error.what(), "bad");
  EXPECT_FALSE(error.stackTrace().contains(u"captureStackTrace"_s));
  EXPECT_FALSE(error.stackTrace().contains(u"TracedError::TracedError"_s));
  // One newline separates two frames, so this asks for at least two.
  EXPECT_GE(error.stackTrace().count(u'\n'), 1);
}

TEST(LogStackTrace, DescribesExceptions) {
  const TracedError traced(std::string("traced"));
  const ErrorInfo fromTraced = describeException(std::make_exception_ptr(traced));
  EXPECT_EQ(fromTraced.text, u"traced"_s);
  EXPECT_EQ(fromTraced.stackTrace, traced.stackTrace());

  const ErrorInfo fromStd = describeException(std::make_exception_ptr(std::logic_error("logic")));
  EXPECT_EQ(fromStd.text, u"logic"_s);
  EXPECT_TRUE(fromStd.stackTrace.isEmpty());

  const ErrorInfo fromInt = describeException(std::make_exception_ptr(7));
  EXPECT_EQ(fromInt.text, u"unknown exception"_s);
  EXPECT_TRUE(fromInt.stackTrace.isEmpty());

  // A null exception pointer is described like a thrown int, without failing.
  EXPECT_EQ(describeException(nullptr).text, u"unknown exception"_s);
}

}  // namespace
}  // namespace voxpile
