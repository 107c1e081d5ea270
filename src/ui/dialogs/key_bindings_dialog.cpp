/*
 * Lets the user assign a function key to each operation command. Choices collect in bindings_, a
 * working copy of the stored keys, and reach the settings only when save() finds them all
 * different; cancelling drops them.
 */
#include "ui/dialogs/key_bindings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include "settings/app_settings.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"

namespace voxpile {

KeyBindingsDialog::KeyBindingsDialog(AppSettings& settings, QWidget* parent)
    : SettingsDialog(QStringLiteral("Function keys"), kContentWidth, parent), settings_(settings) {
  content().setSpacing(theme::metrics::kSpacingSmall);
  for (const OperationAction action : kOperationActions) {
    const QString key = settings_.keyBinding(operationActionId(action));
    bindings_.append({action, key});

    auto* dropdown = new Dropdown;
    dropdown->setObjectName(QStringLiteral("binding_") + operationActionId(action));
    for (const QString& name : keyNames()) dropdown->addItem(name, name);
    // A stored key that is not F1 to F8 binds nothing; the dropdown shows no choice for it.
    dropdown->setPlaceholderText(QStringLiteral("Not bound"));
    // findData() gives -1 for an unknown key, which leaves the placeholder showing. bindings_
    // still holds that key, so saving without a new choice writes it back unchanged.
    dropdown->setCurrentIndex(dropdown->findData(key));
    dropdown->setAccessibleName(operationActionLabel(action));
    // Taken before the append below, so it is this row's position in both lists: 0 on the first
    // pass, when bindings_ already has its entry.
    const int index = int(dropdowns_.size());
    // activated fires only on a user's choice, so the setCurrentIndex() call above does not touch
    // bindings_.
    connect(dropdown, &QComboBox::activated, this, [this, index, dropdown](int choice) {
      bindings_[index].second = dropdown->itemData(choice).toString();
    });
    dropdowns_.append(dropdown);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme::metrics::kSpacingLarge);
    auto* label = new QLabel(operationActionLabel(action));
    label->setFont(theme::monospaceFont(kActionFontSize, QFont::Medium));
    label->setFixedWidth(kActionLabelWidth);
    label->setBuddy(dropdown);
    row->addWidget(label);
    row->addWidget(dropdown, 1);
    content().addLayout(row);
  }

  cancel_ = addAction(QStringLiteral("Cancel"), ButtonKind::Text);
  save_ = addAction(QStringLiteral("Save"), ButtonKind::Filled);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &KeyBindingsDialog::save);
}

QStringList KeyBindingsDialog::keyNames() {
  QStringList names;
  for (int n = 1; n <= 8; ++n) names.append(QStringLiteral("F%1").arg(n));
  return names;
}

void KeyBindingsDialog::save() {
  QSet<QString> distinct;
  for (const auto& [action, key] : bindings_) distinct.insert(key);
  // A set drops repeats: F1, F2, F2 leaves two distinct keys for three commands. The dialog then
  // stays open and nothing is stored. Unknown or empty stored keys count as well, so two equal
  // ones also block saving.
  if (distinct.size() < bindings_.size()) {
    showSnackBar(QStringLiteral("Each command needs a different function key."), kDuplicateSnackMs);
    return;
  }
  for (const auto& [action, key] : bindings_)
    settings_.setKeyBinding(operationActionId(action), key);
  accept();
}

}  // namespace voxpile
