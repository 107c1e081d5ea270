// One JSON value as compact text, for writers that put a document together piece by piece.
#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace voxpile {

// `value` in compact JSON, escaped as Qt writes it (control characters and lone surrogates as
// \uXXXX, everything else as UTF-8), except that U+FEFF is written as \ufeff: Qt's reader takes a
// raw byte-order mark at the start of a string for an encoding mark and drops it.
QByteArray compactJsonText(const QJsonValue& value);

}  // namespace voxpile
