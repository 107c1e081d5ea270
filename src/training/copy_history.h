// What the operator mishears over every contact ever logged: the callsigns and the exchange numbers
// (serials, zones: the digits of an exchange) aligned with what the stations sent, counted by the
// calling station's accent and by the session's difficulty, and the share of contacts logged wrong.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include "db/table_rows.h"
#include "training/copy_confusions.h"

namespace voxpile {

class DxccManager;

// Contacts logged, and those with the callsign or the exchange wrong.
struct ContactErrors {
  int contacts = 0;
  int wrong = 0;

  // wrong / contacts; 0 without contacts.
  double rate() const { return contacts == 0 ? 0.0 : double(wrong) / contacts; }
  bool operator==(const ContactErrors&) const = default;
};

class CopyHistory {
 public:
  // Counts every row. The accent is the one the true callsign's DXCC entity speaks with; the
  // difficulty is the row's (empty for a contact of a session without a run row). An exchange
  // without a digit (an ARRL DX state) adds nothing to the exchange numbers.
  static CopyHistory fromLoggedCopies(const QList<LoggedCopyRow>& rows, const DxccManager& dxcc);

  const ConfusionTable& callsigns() const { return callsigns_; }
  const ConfusionTable& exchangeNumbers() const { return exchangeNumbers_; }
  const ContactErrors& errors() const { return errors_; }
  const QHash<QString, ContactErrors>& errorsByAccent() const { return errorsByAccent_; }
  const QHash<QString, ContactErrors>& errorsByDifficulty() const { return errorsByDifficulty_; }

 private:
  ConfusionTable callsigns_;
  ConfusionTable exchangeNumbers_;
  ContactErrors errors_;
  QHash<QString, ContactErrors> errorsByAccent_;
  QHash<QString, ContactErrors> errorsByDifficulty_;
};

// The digits of an exchange, in order: "59 014" -> "59014", "MA" -> "".
QString exchangeDigits(QStringView exchange);

}  // namespace voxpile
