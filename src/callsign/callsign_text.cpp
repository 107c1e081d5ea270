#include "callsign/callsign_text.h"

#include <algorithm>

namespace voxpile {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isUpper(QChar c) { return c >= u'A' && c <= u'Z'; }

// Index one past the run of digits starting at `from`.
qsizetype digitsEnd(QStringView text, qsizetype from) {
  while (from < text.size() && isDigit(text[from])) ++from;
  return from;
}

}  // namespace

QString normalizeCallsign(QStringView text) { return text.trimmed().toString().toUpper(); }

QStringView normalizedCallsignView(QStringView text, QString& storage) {
  const bool spaceAtEnd = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
  const bool plain = !spaceAtEnd && std::none_of(text.utf16(), text.utf16() + text.size(),
                                                 [](char16_t c) {
                                                   return c >= 0x80 || (c >= u'a' && c <= u'z');
                                                 });
  if (plain) return text;
  storage = normalizeCallsign(text);
  return storage;
}

QStringView extractPrefixView(QStringView callsign) {
  const qsizetype n = callsign.size();
  for (qsizetype start = 0; start + 1 < n; ++start) {
    const QChar first = callsign[start];
    const QChar second = callsign[start + 1];
    // Where the digits must start for a match at `start`, if the head fits.
    qsizetype digits = -1;
    if (isDigit(first)) {
      if (isUpper(second)) digits = start + 2;
    } else if (isUpper(first)) {
      // Two letters first; one letter then needs a digit in second place.
      digits = isUpper(second) ? start + 2 : start + 1;
    }
    if (digits < 0 || digits >= n || !isDigit(callsign[digits])) continue;
    return callsign.sliced(start, digitsEnd(callsign, digits) - start);
  }
  return {};
}

QString extractPrefix(QStringView callsign) { return extractPrefixView(callsign).toString(); }

}  // namespace voxpile
