// The RUN / STOP button of the training screen. It takes no focus, so the entry fields keep it;
// Ctrl+R presses it from anywhere in the window (no contact key uses Ctrl).
#pragma once

#include <QKeySequence>
#include <QPushButton>

#include "ui/training/run_button_cubit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

class RunBtn : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = theme::metrics::kRunButtonHeight;
  // The keys that press the button, as shown in its tooltip and the keyboard reference.
  static QKeySequence shortcut();

  RunBtn(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
         ShowErrorToast showError, QWidget* parent = nullptr);

  RunBtnCubit& cubit() { return *cubit_; }

 private:
  void render(bool running);

  RunBtnCubit* cubit_;
};

}  // namespace voxpile
