// The screen shown when start-up failed: what went wrong, and the two ways to hand over
// diagnostics.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace voxpile {

class StartupFailure : public QWidget {
  Q_OBJECT

 public:
  StartupFailure(const QString& error, QWidget* parent = nullptr);

  QString errorText() const;
  QPushButton* copyButton() const { return copy_; }
  QPushButton* exportButton() const { return export_; }

 signals:
  void copyDiagnosticsRequested();
  void exportLogsRequested();

 private:
  QLabel* error_;
  QPushButton* copy_;
  QPushButton* export_;
};

}  // namespace voxpile
