/*
 * Turns the return addresses of the current call stack into readable lines, using backtrace() and
 * the C++ ABI demangler. A TracedError takes its trace while being constructed, because the
 * throwing frames are gone by the time describeException rethrows and catches it.
 */
#include "logging/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace voxpile {
namespace {

constexpr int kMaxFrames = 64;

// Turns one backtrace_symbols() entry, "module(symbol+offset) [address]", into
// "demangled-symbol (module+offset)"; entries without a symbol are kept as they are.
QString describeFrame(const char* entry) {
  const QString text = QString::fromLocal8Bit(entry);
  const qsizetype open = text.indexOf(QLatin1Char('('));
  const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
  if (close < 0) return text;
  // For "app(_Z3foov+0x1a) [0x4011d6]" this is "_Z3foov+0x1a", and the result is "foo()
  // (app+0x1a)".
  const QString inner = text.mid(open + 1, close - open - 1);
  const qsizetype plus = inner.lastIndexOf(QLatin1Char('+'));
  const QString mangled = plus < 0 ? inner : inner.left(plus);
  if (mangled.isEmpty()) return text;

  const QByteArray raw = mangled.toLocal8Bit();
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free. A name it rejects, such as a
  // plain C one, is shown unchanged.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(raw.constData(), nullptr, nullptr, &status), &std::free);
  const QString symbol =
      status == 0 && demangled ? QString::fromLocal8Bit(demangled.get()) : mangled;
  const QString module = text.left(open);
  const QString offset = plus < 0 ? QString() : inner.mid(plus);
  return symbol + QStringLiteral(" (") + module + offset + QLatin1Char(')');
}

}  // namespace

QString captureStackTrace(int skipFrames) {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  if (count <= 0) return {};
  // One malloc block holds both the pointers and their texts, so only the outer pointer is freed.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count),
                                                       &std::free);
  if (!symbols) return {};

  QString trace;
  int number = 0;
  // Numbering restarts after the skipped frames: with 5 frames and 2 skipped, frames 2 to 4 become
  // #0 to #2.
  for (int i = qMax(skipFrames, 0); i < count; ++i) {
    if (!trace.isEmpty()) trace += QLatin1Char('\n');
    trace += QStringLiteral("#%1 ").arg(number++) + describeFrame(symbols.get()[i]);
  }
  return trace;
}

// Two frames are left out: captureStackTrace and this constructor.
TracedError::TracedError(const std::string& what)
    : std::runtime_error(what), stackTrace_(captureStackTrace(2)) {}

TracedError::TracedError(const QString& what)
    : std::runtime_error(what.toStdString()), stackTrace_(captureStackTrace(2)) {}

ErrorInfo describeException(std::exception_ptr error) {
  if (!error) return {QStringLiteral("unknown exception"), {}};
  try {
    // TracedError is also a std::exception, so its handler must come first or the trace would be
    // lost.
    std::rethrow_exception(error);
  } catch (const TracedError& traced) {
    return {QString::fromUtf8(traced.what()), traced.stackTrace()};
  } catch (const std::exception& plain) {
    return {QString::fromUtf8(plain.what()), {}};
  } catch (...) {
    return {QStringLiteral("unknown exception"), {}};
  }
}

}  // namespace voxpile
