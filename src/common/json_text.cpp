#include "common/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace voxpile {

QByteArray compactJsonText(const QJsonValue& value) {
  // Qt writes whole documents only: the value goes in as the only element of an array.
  QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  text = text.sliced(1, text.size() - 2);
  // The UTF-8 form of U+FEFF cannot be part of any other character, so every occurrence is one.
  if (text.contains("\xEF\xBB\xBF")) text.replace("\xEF\xBB\xBF", "\\ufeff");
  return text;
}

}  // namespace voxpile
