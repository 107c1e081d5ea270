#include "training/copy_history.h"

#include "callsign/callsign_text.h"
#include "dxcc/dxcc_accent.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

QString exchangeDigits(QStringView exchange) {
  QString digits;
  for (QChar c : exchange) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  return digits;
}

CopyHistory CopyHistory::fromLoggedCopies(const QList<LoggedCopyRow>& rows,
                                          const DxccManager& dxcc) {
  CopyHistory history;
  // A history calls the same stations again and again: each callsign is looked up once.
  QHash<QString, QString> accents;
  for (const LoggedCopyRow& row : rows) {
    const QsoTableData& qso = row.qso;
    auto accent = accents.constFind(qso.callsignCorrect);
    if (accent == accents.constEnd()) {
      const int entity = dxcc.findCallsignDxccId(normalizeCallsign(qso.callsignCorrect));
      accent = accents.insert(qso.callsignCorrect, obtainAccentByDxccId(entity));
    }
    const Selection selection{*accent, row.difficultyId};
    history.addCopy(CopyKind::Callsigns, qso.callsignCorrect, qso.callsign, selection);
    const QString sentDigits = exchangeDigits(qso.exchangeCorrect);
    if (!sentDigits.isEmpty()) {
      history.addCopy(CopyKind::ExchangeNumbers, sentDigits, exchangeDigits(qso.exchange),
                      selection);
    }
    const bool wrong = qso.callsign != qso.callsignCorrect || qso.exchange != qso.exchangeCorrect;
    for (ContactErrors* errors :
         {&history.errors_, &history.errorsByAccent_[*accent],
          &history.errorsByDifficulty_[row.difficultyId], &history.errorsBySelection_[selection]}) {
      ++errors->contacts;
      if (wrong) ++errors->wrong;
    }
  }
  return history;
}

void CopyHistory::addCopy(CopyKind kind, QStringView sent, QStringView typed,
                          const Selection& selection) {
  const bool callsigns = kind == CopyKind::Callsigns;
  // Aligned once for all four counts.
  const QList<AlignedCharacter> alignment = alignCopy(sent, typed);
  (callsigns ? callsigns_ : exchangeNumbers_).add(alignment, selection.first, selection.second);
  (callsigns ? callsignsBySelection_ : numbersBySelection_)[selection].add(alignment);
}

ConfusionCounts CopyHistory::counts(CopyKind kind, const std::optional<QString>& accent,
                                    const std::optional<QString>& difficulty) const {
  const bool callsigns = kind == CopyKind::Callsigns;
  const ConfusionTable& table = callsigns ? callsigns_ : exchangeNumbers_;
  if (accent && difficulty) {
    return (callsigns ? callsignsBySelection_ : numbersBySelection_).value({*accent, *difficulty});
  }
  if (accent) return table.byAccent().value(*accent);
  if (difficulty) return table.byDifficulty().value(*difficulty);
  return table.overall();
}

ContactErrors CopyHistory::errorsOf(const std::optional<QString>& accent,
                                    const std::optional<QString>& difficulty) const {
  if (accent && difficulty) return errorsBySelection_.value({*accent, *difficulty});
  if (accent) return errorsByAccent_.value(*accent);
  if (difficulty) return errorsByDifficulty_.value(*difficulty);
  return errors_;
}

}  // namespace voxpile
