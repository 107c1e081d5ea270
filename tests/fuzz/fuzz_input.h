// Values taken from a fuzz input's raw bytes, for the checks that build something to write (a
// record, a settings file) rather than parse the input as text.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace voxpile::fuzz {

class RawInput {
 public:
  RawInput(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // The next 8 bytes as a number (0 once the input is used up).
  qint64 number() {
    qint64 value = 0;
    const std::size_t n = std::min<std::size_t>(sizeof value, size_ - used_);
    std::memcpy(&value, data_ + used_, n);
    used_ += n;
    return value;
  }
  double real() {
    const qint64 bits = number();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // The rest of the input as UTF-16 code units, any of them (lone surrogates included), split at
  // '|' into at least `count` texts.
  QStringList texts(qsizetype count) {
    QString units;
    for (; used_ + 1 < size_; used_ += 2) {
      units.append(QChar(static_cast<char16_t>(data_[used_] | (data_[used_ + 1] << 8))));
    }
    used_ = size_;
    QStringList parts = units.split(u'|');
    while (parts.size() < count) parts.append(QString());
    return parts;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace voxpile::fuzz
