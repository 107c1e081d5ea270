// The three entry fields of a contact: Call, RST and Exchange, in the monospace face, upper-cased
// and filtered as they are typed, and driven by the session's input-control codes.
#pragma once

#include <QFrame>
#include <QString>
#include <optional>

namespace voxpile {

class ContestManager;
class FormattedLineEdit;
class QsoOperationAreaCubit;

namespace detail {

class ContestTypeCubit;

// The entry fields in their box. Only the operator's own edits are reported to the operation
// area's cubit; text the codes set or clear is not.
class QsoInputArea : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMaxCallLength = 15;
  // What Call admits, and Exchange until a session has named its contest's pattern.
  static constexpr QStringView kDefaultPattern = u"[A-Za-z0-9/]";

  QsoInputArea(QsoOperationAreaCubit& cubit, ContestManager& manager, QWidget* parent = nullptr);
  ~QsoInputArea() override;

  FormattedLineEdit& callField() const { return *call_; }
  FormattedLineEdit& rstField() const { return *rst_; }
  FormattedLineEdit& exchangeField() const { return *exchange_; }

 private:
  void onInputControl(int code);
  void fillRst();
  void clearInput();
  void switchCallsignAndExchange();
  void setExchangePattern(const std::optional<QString>& pattern);
  // The field that has the keyboard focus in this window, if any.
  QWidget* focusedField() const;

  QsoOperationAreaCubit& cubit_;
  ContestTypeCubit* contestType_;
  FormattedLineEdit* call_;
  FormattedLineEdit* rst_;
  FormattedLineEdit* exchange_;
};

}  // namespace detail
}  // namespace voxpile
