// The "Diagnostics" card of the settings column: verbose logging, and handing over diagnostics
// (the summary on the clipboard, or an archive of the logs saved where the user chooses).
#pragma once

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/widgets/settings_controls.h"

namespace voxpile {

class AppSettings;

class DiagnosticsSetting : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kCopiedToastMs = 2000;
  static constexpr qint64 kExportedToastMs = 4000;
  static constexpr int kIconSize = 18;

  // `settings` must outlive the card.
  DiagnosticsSetting(AppSettings& settings, DiagnosticsSource source, ShowToast showToast,
                     QWidget* parent = nullptr);

  SwitchRow& verboseRow() const { return *verbose_; }
  QPushButton& copyButton() const { return *copy_; }
  QPushButton& exportButton() const { return *export_; }

  // "Copy diagnostics": the summary onto the clipboard, then a toast if the card is still shown.
  // A failure is not caught here.
  QCoro::Task<void> copySummary();
  // "Export logs": the archive, its path onto the clipboard and a toast. Failures are logged only.
  QCoro::Task<void> exportLogs();
  // Shows the stored verbose flag.
  void reload();

 private:
  AppSettings& settings_;
  DiagnosticsSource source_;
  ShowToast showToast_;
  SwitchRow* verbose_;
  QPushButton* copy_;
  QPushButton* export_;
};

}  // namespace voxpile
