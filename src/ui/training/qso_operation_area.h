// The operator's working surface of the training screen: the Call, RST and Exchange fields above
// the on-screen function keys. Keys themselves are handled by the session's keyboard handler; this
// area mirrors the typing into the entry-field holder and follows the session's input-control
// codes.
#pragma once

#include <QWidget>

class QLabel;

namespace voxpile {

class AppSettings;
class ContestInputHandler;
class ContestManager;
class FormattedLineEdit;
class QsoOperationAreaCubit;

namespace detail {
class FunctionKeysPad;
class QsoInputArea;
}  // namespace detail

class QsoOperationArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 15;

  // The services must outlive the area.
  QsoOperationArea(ContestInputHandler& input, ContestManager& manager,
                   const AppSettings& settings, QWidget* parent = nullptr);
  ~QsoOperationArea() override;

  QsoOperationAreaCubit& cubit() { return *cubit_; }
  FormattedLineEdit& callField() const;
  FormattedLineEdit& rstField() const;
  FormattedLineEdit& exchangeField() const;
  detail::FunctionKeysPad& functionKeysPad() const { return *pad_; }

 signals:
  // The "Keyboard reference" button was pressed.
  void keyboardReferenceRequested();

 private:
  QsoOperationAreaCubit* cubit_;
  detail::QsoInputArea* inputArea_;
  detail::FunctionKeysPad* pad_;
};

}  // namespace voxpile
