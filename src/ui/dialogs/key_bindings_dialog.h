// The function keys dialog: which of F1 to F8 sends each of the eight function-key commands.
#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "contest_run/operation_event.h"
#include "ui/dialogs/settings_dialog.h"

namespace voxpile {

class AppSettings;
class Dropdown;

class KeyBindingsDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kContentWidth = 360;
  static constexpr int kDuplicateSnackMs = 4000;
  // The command names before the dropdowns, in Iosevka.
  static constexpr int kActionFontSize = 15;
  static constexpr int kActionLabelWidth = 72;

  // `settings` must outlive the dialog.
  explicit KeyBindingsDialog(AppSettings& settings, QWidget* parent = nullptr);

  // The chosen key of each action, in action order; nothing is stored before "Save".
  const QList<std::pair<OperationAction, QString>>& bindings() const { return bindings_; }
  // The dropdown of the action at `index` (action order).
  Dropdown& dropdown(int index) const { return *dropdowns_.at(index); }
  // Voice mode's push-to-talk key, stored with "Save" like the others.
  Dropdown& pushToTalkDropdown() const { return *pushToTalk_; }
  QPushButton& cancelButton() const { return *cancel_; }
  QPushButton& saveButton() const { return *save_; }

  // "F1" to "F8".
  static QStringList keyNames();

 private:
  void save();
  void addRow(const QString& label, Dropdown* dropdown);

  AppSettings& settings_;
  QList<std::pair<OperationAction, QString>> bindings_;
  QList<Dropdown*> dropdowns_;
  Dropdown* pushToTalk_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace voxpile
