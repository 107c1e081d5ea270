/*
 * Turns a log event into text: one main line with aligned columns and key=value fields, then
 * indented lines for the error and stack trace. format() drives the work and sends each field
 * through appendValue(), which tries appendBare() first and otherwise quotes and escapes what
 * appendText() produces. appendText() and appendMap() call each other, so lists and maps can nest.
 * Nothing is kept between calls.
 */
#include "logging/log_printer.h"

#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <charconv>

namespace voxpile {
namespace {

constexpr qsizetype kLevelWidth = 5;
constexpr qsizetype kCategoryWidth = 10;
constexpr QStringView kIndent = u"    ";

void appendLatin1(QString& out, const char* begin, const char* end) {
  out.append(QLatin1StringView(begin, qsizetype(end - begin)));
}

template <typename Number>
void appendNumber(QString& out, Number value) {
  char buffer[64];
  // to_chars ignores the locale and gives floating-point values their shortest exact form, so 0.5
  // stays "0.5" and 2.0 becomes "2".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec == std::errc()) appendLatin1(out, buffer, end);
}

// lineStart is where the column began, so width counts only this column: "INFO" gets one space to
// reach 5. Longer text is not cut.
void padTo(QString& out, qsizetype lineStart, qsizetype width) {
  const qsizetype written = out.size() - lineStart;
  if (written < width) out.append(QString(width - written, QLatin1Char(' ')));
}

QString indented(QStringView label, QStringView text) {
  QString line;
  line.reserve(kIndent.size() + label.size() + text.size());
  line.append(kIndent);
  line.append(label);
  line.append(text);
  return line;
}

// Appends the number or boolean in `value` bare; returns false for anything else.
bool appendBare(QString& out, const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      out.append(value.toBool() ? u"true" : u"false");
      return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
      appendNumber(out, value.toLongLong());
      return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
      appendNumber(out, value.toULongLong());
      return true;
    case QMetaType::Float:
      // Kept as float, since widening 0.1f to double would print 0.10000000149011612.
      appendNumber(out, value.toFloat());
      return true;
    case QMetaType::Double:
      appendNumber(out, value.toDouble());
      return true;
    default:
      return false;
  }
}

template <typename Map>
void appendMap(QString& out, const Map& map) {
  out.append(QLatin1Char('{'));
  bool first = true;
  // A QVariantMap comes out sorted by key; a QVariantHash has no fixed order.
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    if (!first) out.append(u", ");
    first = false;
    out.append(it.key());
    out.append(u": ");
    AppLogPrinter::appendText(out, it.value());
  }
  out.append(QLatin1Char('}'));
}

}  // namespace

QString AppLogPrinter::timestamp(LogTimestamp time) {
  using namespace std::chrono;
  // floor rounds down for times before 1970 too, so the clock part below is never negative.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<microseconds> clock{time - day};
  const int micros = int(clock.subseconds().count());

  // The longest result fits: a signed five-digit year with microseconds takes 29 characters.
  char buffer[40];
  char* p = buffer;
  // Writes at least width digits, so 7 with width 2 becomes "07"; a minus sign comes extra, before
  // the padding.
  const auto digits = [&p](long long value, int width) {
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value < 0 ? -value : value);
    (void)ec;
    if (value < 0) *p++ = '-';
    for (int pad = width - int(end - text); pad > 0; --pad) *p++ = '0';
    for (char* c = text; c != end; ++c) *p++ = *c;
  };
  digits(int(date.year()), 4);
  *p++ = '-';
  digits(unsigned(date.month()), 2);
  *p++ = '-';
  digits(unsigned(date.day()), 2);
  *p++ = 'T';
  digits(clock.hours().count(), 2);
  *p++ = ':';
  digits(clock.minutes().count(), 2);
  *p++ = ':';
  digits(clock.seconds().count(), 2);
  *p++ = '.';
  digits(micros / 1000, 3);
  // 123456 microseconds split into 123 and 456, giving ".123456"; 123000 leaves a remainder of 0
  // and stops at ".123".
  if (micros % 1000 != 0) digits(micros % 1000, 3);
  *p++ = 'Z';
  return QString::fromLatin1(buffer, qsizetype(p - buffer));
}

QStringView AppLogPrinter::levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Trace:
      return u"TRACE";
    case LogLevel::Debug:
      return u"DEBUG";
    case LogLevel::Info:
      return u"INFO";
    case LogLevel::Warning:
      return u"WARN";
    case LogLevel::Error:
      return u"ERROR";
    case LogLevel::Fatal:
      return u"FATAL";
  }
  return u"?";
}

// Copies unbroken runs in one go and interrupts them only at a special character. For a"b the loop
// writes a, then \", and the append after the loop writes b. Handling both line-break characters
// keeps a message or value on a single line.
void AppLogPrinter::appendEscaped(QString& out, QStringView text) {
  qsizetype plain = 0;  // start of the run of characters copied as they are
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'\\' && c != u'"' && c != u'\r' && c != u'\n') continue;
    out.append(text.sliced(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case u'\\':
        out.append(u"\\\\");
        break;
      case u'"':
        out.append(u"\\\"");
        break;
      case u'\n':
        out.append(u"\\n");
        break;
      default:  // carriage returns are dropped
        break;
    }
  }
  out.append(text.sliced(plain));
}

// Text goes in unescaped at every level; appendValue() escapes the finished whole once, so nested
// strings are not escaped twice.
void AppLogPrinter::appendText(QString& out, const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      out.append(u"null");
      return;
    case QMetaType::QString:
      out.append(value.toString());
      return;
    case QMetaType::QStringList: {
      out.append(QLatin1Char('['));
      out.append(value.toStringList().join(u", "));
      out.append(QLatin1Char(']'));
      return;
    }
    case QMetaType::QVariantList: {
      out.append(QLatin1Char('['));
      bool first = true;
      for (const QVariant& element : value.toList()) {
        if (!first) out.append(u", ");
        first = false;
        appendText(out, element);
      }
      out.append(QLatin1Char(']'));
      return;
    }
    case QMetaType::QVariantMap:
      appendMap(out, value.toMap());
      return;
    case QMetaType::QVariantHash:
      appendMap(out, value.toHash());
      return;
    default:
      // toString() gives an empty string for a type it cannot convert, which appendValue() then
      // writes as a bare pair of quotes.
      if (!appendBare(out, value)) out.append(value.toString());
      return;
  }
}

void AppLogPrinter::appendValue(QString& out, const QVariant& value) {
  if (appendBare(out, value)) return;
  out.append(QLatin1Char('"'));
  if (value.typeId() == QMetaType::QString) {
    appendEscaped(out, value.toString());
  } else {
    QString text;
    appendText(text, value);
    appendEscaped(out, text);
  }
  out.append(QLatin1Char('"'));
}

QStringList AppLogPrinter::format(const LogEvent& event) const {
  const LogMessage& message = event.message;
  QString line;
  line.reserve(64 + message.category.size() + message.message.size() + 24 * message.fields.size());
  line.append(timestamp(event.time));
  line.append(QLatin1Char(' '));
  qsizetype start = line.size();
  line.append(levelName(event.level));
  padTo(line, start, kLevelWidth);
  line.append(QLatin1Char(' '));
  start = line.size();
  line.append(message.category);
  padTo(line, start, kCategoryWidth);
  // A category that fills its column or runs past it is still kept apart from the message.
  if (!line.endsWith(QLatin1Char(' '))) line.append(QLatin1Char(' '));
  line.append(u"msg=\"");
  appendEscaped(line, message.message);
  line.append(QLatin1Char('"'));
  for (const auto& [key, value] : message.fields) {
    // A null field disappears with its key, whereas a null inside a list or map is printed by
    // appendText() as null.
    if (value.isNull()) continue;
    line.append(QLatin1Char(' '));
    line.append(key);
    line.append(QLatin1Char('='));
    appendValue(line, value);
  }

  QStringList lines;
  lines.append(std::move(line));
  if (!event.error.isEmpty()) lines.append(indented(u"error: ", event.error));
  if (!event.stackTrace.isEmpty()) {
    // Trimming keeps a final line feed from adding a blank indented line. The loop's views point
    // into trace, so it has to outlive them.
    const QString trace = event.stackTrace.trimmed();
    for (QStringView traceLine : QStringView(trace).split(QLatin1Char('\n'))) {
      lines.append(indented({}, traceLine));
    }
  }
  return lines;
}

}  // namespace voxpile
