/*
 * Turns a proposed edit into the one to accept: one formatter caps the length, the other keeps
 * only what its pattern matches. Both return the new value as it is when nothing has to go, and
 * otherwise move the selection and composing range to fit the shorter text.
 */
#include "ui/widgets/text_input_formatter.h"

#include <QList>
#include <algorithm>

namespace voxpile {

namespace {

int clampTo(int position, qsizetype length) {
  return std::clamp(position, 0, static_cast<int>(length));
}

}  // namespace

TextEditValue LengthLimitingTextInputFormatter::formatEditUpdate(
    const TextEditValue& oldValue, const TextEditValue& newValue) const {
  // A negative maximum means no limit.
  if (maxLength_ < 0 || newValue.text.size() <= maxLength_) return newValue;
  // When the text is already full and nothing was selected, the whole edit is refused. Truncating
  // instead would let a character typed in the middle push out the last one.
  if (oldValue.text.size() == maxLength_ && oldValue.isSelectionCollapsed()) return oldValue;
  TextEditValue cut = newValue;
  cut.text.truncate(maxLength_);
  cut.selectionBase = clampTo(cut.selectionBase, maxLength_);
  cut.selectionExtent = clampTo(cut.selectionExtent, maxLength_);
  // A negative start means there is no composing range, and it must stay negative.
  if (cut.composingStart >= 0) {
    cut.composingStart = clampTo(cut.composingStart, maxLength_);
    cut.composingEnd = clampTo(cut.composingEnd, maxLength_);
  }
  return cut;
}

TextEditValue FilteringTextInputFormatter::formatEditUpdate(const TextEditValue&,
                                                            const TextEditValue& newValue) const {
  // Every position of the new text maps to the number of kept characters before it.
  QString kept;
  // The extra entry is for the position after the last character. With a pattern for single
  // digits, "a1b2" gives 0, 0, 1, 1, 2, so a cursor at 3 moves to 1 in "12".
  QList<int> keptBefore(newValue.text.size() + 1, 0);
  qsizetype next = 0;
  auto keep = [&](qsizetype from, qsizetype to, bool isKept) {
    for (qsizetype i = from; i < to; ++i) {
      keptBefore[i] = static_cast<int>(kept.size());
      if (isKept) kept.append(newValue.text.at(i));
    }
  };
  auto matches = pattern_.globalMatch(newValue.text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    if (match.capturedLength() == 0) continue;
    keep(next, match.capturedStart(), false);
    keep(match.capturedStart(), match.capturedEnd(), true);
    next = match.capturedEnd();
  }
  keep(next, newValue.text.size(), false);
  keptBefore[newValue.text.size()] = static_cast<int>(kept.size());
  if (kept == newValue.text) return newValue;

  auto map = [&](int position) { return keptBefore[clampTo(position, newValue.text.size())]; };
  TextEditValue filtered;
  filtered.text = kept;
  filtered.selectionBase = map(newValue.selectionBase);
  filtered.selectionExtent = map(newValue.selectionExtent);
  if (newValue.composingStart >= 0) {
    filtered.composingStart = map(newValue.composingStart);
    filtered.composingEnd = map(newValue.composingEnd);
  }
  return filtered;
}

}  // namespace voxpile
