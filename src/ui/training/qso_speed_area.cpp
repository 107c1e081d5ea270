/*
 * Stacks a framed rate display above the run button. The rate text comes from a cubit that the
 * display creates and owns, and each change it signals goes straight into the label. The button
 * gets the settings, the country data and the toast callback, which the display does not need.
 */
#include "ui/training/qso_speed_area.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/training/qso_record_speed_cubit.h"

namespace voxpile {

namespace detail {

QsoRecordSpeed::QsoRecordSpeed(ContestManager& manager, QWidget* parent)
    : QFrame(parent), cubit_(new QsoRecordSpeedCubit(manager, this)), rate_(new QLabel(this)) {
  setObjectName(QStringLiteral("qsoRecordSpeed"));
  setAccessibleName(QStringLiteral("QSO rate"));
  setFixedHeight(kHeight);
  auto* title = new QLabel(QStringLiteral("QSO Records"), this);
  title->setObjectName(QStringLiteral("rateTitle"));
  rate_->setObjectName(QStringLiteral("rate"));
  rate_->setAlignment(Qt::AlignCenter);
  // A new connection reports nothing about the past, so the label takes the current state itself.
  rate_->setText(cubit_->state());
  connect(cubit_, &QsoRecordSpeedCubit::changed, rate_, &QLabel::setText);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargins);
  column->setSpacing(0);
  column->addWidget(title, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(rate_, 1);
}

QString QsoRecordSpeed::rateText() const { return rate_->text(); }

}  // namespace detail

QsoSpeedArea::QsoSpeedArea(ContestManager& manager, AppSettings& settings,
                           const DxccManager& dxcc, ShowErrorToast showError, QWidget* parent)
    : QWidget(parent),
      speed_(new detail::QsoRecordSpeed(manager, this)),
      run_(new RunBtn(manager, settings, dxcc, std::move(showError), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(speed_);
  // Takes the spare height, keeping the rate at the top and the button at the bottom.
  column->addStretch(1);
  column->addWidget(run_);
}

}  // namespace voxpile
