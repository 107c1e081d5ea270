// The RUN / STOP button of the training screen.
#pragma once

#include <QPushButton>

#include "ui/training/run_button_cubit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

class RunBtn : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = theme::metrics::kRunButtonHeight;

  RunBtn(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
         ShowErrorToast showError, QWidget* parent = nullptr);

  RunBtnCubit& cubit() { return *cubit_; }

 private:
  void render(bool running);

  RunBtnCubit* cubit_;
};

}  // namespace voxpile
