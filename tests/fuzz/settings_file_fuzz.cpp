// The settings file reader: any bytes give values or a reason; a number reads as a real number
// exactly when it is written with a fraction or an exponent; and values written out read back as
// the same values, each of the same kind, and write the same text again: the values read from the
// input, and values of every kind made from the input's raw bytes (any whole number, any finite
// real number, texts of any UTF-16 code units as keys, texts, lists and nested values).
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <cmath>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "settings/settings_file.h"

namespace {

using voxpile::SettingsFile;
using voxpile::SettingValues;

void checkRoundTrip(const SettingValues& values) {
  const QByteArray written = SettingsFile::encode(values);
  const std::optional<SettingValues> again = SettingsFile::decode(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->size() == values.size());
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    FUZZ_CHECK(again->contains(it.key()));
    const voxpile::SettingValue& other = again->value(it.key());
    FUZZ_CHECK(other.index() == it.value().index());
    FUZZ_CHECK(other == it.value());
  }
  FUZZ_CHECK(SettingsFile::encode(*again) == written);
}

// The literal text of each member of the top-level object, by a recursive parser of its own that
// needs only to find its way through text Qt has accepted. A later duplicate key wins, as in Qt.
class TopLevelLiterals {
 public:
  explicit TopLevelLiterals(const QByteArray& json) : json_(json) {
    if (json_.startsWith("\xEF\xBB\xBF")) at_ = 3;
    space();
    ++at_;  // {
    space();
    while (peek() == '"') {
      const QByteArray key = string();
      space();
      ++at_;  // :
      space();
      const qsizetype start = at_;
      value();
      literals_.insert(QJsonDocument::fromJson('[' + key + ']').array().at(0).toString(),
                       json_.mid(start, at_ - start));
      space();
      if (peek() == ',') ++at_;
      space();
    }
  }
  const QHash<QString, QByteArray>& literals() const { return literals_; }

 private:
  char peek() const { return at_ < json_.size() ? json_[at_] : '\0'; }
  void space() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++at_;
  }
  QByteArray string() {
    const qsizetype start = at_++;
    while (peek() != '"') at_ += peek() == '\\' ? 2 : 1;
    ++at_;
    return json_.mid(start, at_ - start);
  }
  void value() {
    const char first = peek();
    if (first == '"') {
      string();
    } else if (first == '{' || first == '[') {
      const char close = first == '{' ? '}' : ']';
      ++at_;
      space();
      while (peek() != close) {
        value();  // a key, then its value after the ':', or an element
        space();
        if (peek() == ':' || peek() == ',') ++at_;
        space();
      }
      ++at_;
    } else {
      while (at_ < json_.size() && !QByteArrayView(",}] \t\r\n").contains(peek())) ++at_;
    }
  }

  const QByteArray& json_;
  qsizetype at_ = 0;
  QHash<QString, QByteArray> literals_;
};

void checkNumberKinds(const QByteArray& json, const SettingValues& values) {
  const QJsonObject object = QJsonDocument::fromJson(json).object();
  const QHash<QString, QByteArray> literals = TopLevelLiterals(json).literals();
  FUZZ_CHECK(literals.size() == object.size());
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it.value().isDouble()) continue;
    const QByteArray literal = literals.value(it.key());
    const bool fraction = literal.contains('.') || literal.contains('e') || literal.contains('E');
    // An integer literal beyond 64 bits can only be a real number.
    const bool whole = !fraction && it.value().toVariant().typeId() == QMetaType::LongLong;
    FUZZ_CHECK(std::holds_alternative<qint64>(values.value(it.key())) == whole);
    FUZZ_CHECK(std::holds_alternative<double>(values.value(it.key())) == !whole);
  }
}

SettingValues fromRawBytes(voxpile::fuzz::RawInput& raw) {
  SettingValues values;
  const qint64 whole = raw.number();
  const double real = raw.real();
  const QStringList texts = raw.texts(3);
  // JSON has no infinities or NaN; the store refuses them before they get here.
  const QJsonValue finite = std::isfinite(real) ? QJsonValue(real) : QJsonValue();
  values.insert(QStringLiteral("whole"), whole);
  if (std::isfinite(real)) values.insert(QStringLiteral("real"), real);
  values.insert(QStringLiteral("flag"), whole % 2 == 0);
  values.insert(QStringLiteral("list"), texts);
  values.insert(QStringLiteral("other"),
                QJsonValue(QJsonObject{{texts[0], QJsonArray::fromStringList(texts)},
                                       {texts[1], finite},
                                       {texts[2], QJsonValue()}}));
  values.insert(texts[0], texts[1]);  // last, so a key equal to one above wins
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  voxpile::fuzz::RawInput raw(data, size);
  checkRoundTrip(fromRawBytes(raw));

  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString problem;
  const std::optional<SettingValues> values = SettingsFile::decode(json, &problem);
  if (!values) {
    FUZZ_CHECK(!problem.isEmpty());
    return 0;
  }
  checkNumberKinds(json, *values);
  checkRoundTrip(*values);
  return 0;
}
