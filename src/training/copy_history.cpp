/*
 * Reduces logged contacts to confusion tables and error tallies in one pass over the rows. Each
 * row's true callsign is resolved to an accent, which together with the row's difficulty files
 * both the character confusions and the right or wrong verdict.
 */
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
    // The cache is keyed by the callsign as logged; the normalised form is used only for the DXCC
    // lookup.
    auto accent = accents.constFind(qso.callsignCorrect);
    if (accent == accents.constEnd()) {
      const int entity = dxcc.findCallsignDxccId(normalizeCallsign(qso.callsignCorrect));
      accent = accents.insert(qso.callsignCorrect, obtainAccentByDxccId(entity));
    }
    history.callsigns_.add(qso.callsignCorrect, qso.callsign, *accent, row.difficultyId);
    const QString sentDigits = exchangeDigits(qso.exchangeCorrect);
    // Only the sent side is tested. A copy typed without digits still counts, with every sent
    // digit dropped.
    if (!sentDigits.isEmpty()) {
      history.exchangeNumbers_.add(sentDigits, exchangeDigits(qso.exchange), *accent,
                                   row.difficultyId);
    }
    // This compares the full logged texts exactly, while the tables ignore letter case and
    // exchange separators. A contact can thus count as wrong without adding a confusion.
    const bool wrong = qso.callsign != qso.callsignCorrect || qso.exchange != qso.exchangeCorrect;
    for (ContactErrors* errors : {&history.errors_, &history.errorsByAccent_[*accent],
                                  &history.errorsByDifficulty_[row.difficultyId]}) {
      ++errors->contacts;
      if (wrong) ++errors->wrong;
    }
  }
  return history;
}

}  // namespace voxpile
