// What the operator mishears over every contact ever logged: the callsigns and the exchange numbers
// (serials, zones: the digits of an exchange) aligned with what the stations sent, counted by the
// calling station's accent and by the session's difficulty, and the share of contacts logged wrong.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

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

// Which copies: the callsigns, or the numbers of the exchanges.
enum class CopyKind { Callsigns, ExchangeNumbers };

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

  // The counts of one accent and one difficulty; an absent filter takes all.
  ConfusionCounts counts(CopyKind kind, const std::optional<QString>& accent,
                         const std::optional<QString>& difficulty) const;
  ContactErrors errorsOf(const std::optional<QString>& accent,
                         const std::optional<QString>& difficulty) const;

 private:
  using Selection = std::pair<QString, QString>;  // accent, difficulty

  // Counts the copy of one kind.
  void addCopy(CopyKind kind, QStringView sent, QStringView typed, const Selection& selection);

  ConfusionTable callsigns_;
  ConfusionTable exchangeNumbers_;
  ContactErrors errors_;
  QHash<QString, ContactErrors> errorsByAccent_;
  QHash<QString, ContactErrors> errorsByDifficulty_;
  // By accent and difficulty together.
  QHash<Selection, ConfusionCounts> callsignsBySelection_;
  QHash<Selection, ConfusionCounts> numbersBySelection_;
  QHash<Selection, ContactErrors> errorsBySelection_;
};

// The digits of an exchange, in order: "59 014" -> "59014", "MA" -> "".
QString exchangeDigits(QStringView exchange);

}  // namespace voxpile
