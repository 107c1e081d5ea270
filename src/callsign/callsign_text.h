// Text rules for callsigns: how typed text becomes a callsign, and the WPX prefix of a callsign.
#pragma once

#include <QString>
#include <QStringView>

namespace voxpile {

// White space trimmed at both ends, then upper case.
QString normalizeCallsign(QStringView text);
// normalizeCallsign(text) without a copy where that is `text` itself (ASCII with no lower-case
// letter and no space at either end: what typed callsigns nearly always are); otherwise the
// normal form is put in `storage` and the view is of `storage`.
QStringView normalizedCallsignView(QStringView text, QString& storage);

// The WPX prefix: the leftmost run of a digit and a letter, or one or two letters, followed by one
// or more digits (all of them), anywhere in the callsign. At each position the digit-letter form
// is tried first. Matches upper-case ASCII only; empty when there is no such run.
//   W1AW -> W1, 2E0ABC -> 2E0, W100AW -> W100, DL/W1AW -> W1, 3DA0RU -> DA0, w1aw -> ""
// Same result as the pattern (([0-9][A-Z])|([A-Z]{1,2}))[0-9]+, without a regex engine: it sits on
// the DXCC lookup path.
QString extractPrefix(QStringView callsign);
// The same prefix as a part of `callsign`, without a copy.
QStringView extractPrefixView(QStringView callsign);

}  // namespace voxpile
