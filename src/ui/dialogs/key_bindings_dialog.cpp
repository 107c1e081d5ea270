/*
 * Lets the user pick a function key for each command and a push-to-talk key, and stores them
 * together. The constructor reads the current keys into bindings_ and builds one dropdown per
 * command; a choice in a dropdown changes only bindings_. The settings are written in save(), once
 * the command keys are found to be all different, so cancelling needs no undoing.
 */
#include "ui/dialogs/key_bindings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include "contest_run/push_to_talk_key.h"
#include "settings/app_settings.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"

namespace voxpile {

KeyBindingsDialog::KeyBindingsDialog(AppSettings& settings, QWidget* parent)
    : SettingsDialog(QStringLiteral("Function keys"), kContentWidth, parent), settings_(settings) {
  content().setSpacing(theme::metrics::kSpacingSmall);
  // Voice mode's push-to-talk takes one of the keys none of the commands below can have.
  pushToTalk_ = new Dropdown;
  pushToTalk_->setObjectName(QStringLiteral("binding_push-to-talk"));
  for (const QString& name : pushToTalkKeyNames()) pushToTalk_->addItem(name, name);
  pushToTalk_->setCurrentIndex(
      pushToTalk_->findData(usablePushToTalkKey(settings_.pushToTalkKey())));
  pushToTalk_->setAccessibleName(QStringLiteral("Push to talk (voice mode)"));
  pushToTalk_->setToolTip(QStringLiteral("Hold this key and speak while voice mode is on"));
  addRow(QStringLiteral("PTT"), pushToTalk_);
  for (const OperationAction action : kOperationActions) {
    const QString key = settings_.keyBinding(operationActionId(action));
    // bindings_ and dropdowns_ each grow by one entry per turn of this loop, which is what lets
    // one index serve both.
    bindings_.append({action, key});

    auto* dropdown = new Dropdown;
    dropdown->setObjectName(QStringLiteral("binding_") + operationActionId(action));
    for (const QString& name : keyNames()) dropdown->addItem(name, name);
    // A stored key that is not F1 to F8 binds nothing; the dropdown shows no choice for it.
    dropdown->setPlaceholderText(QStringLiteral("Not bound"));
    // findData() gives -1 for a key not in the list, which clears the selection. The entry in
    // bindings_ still holds the stored key, so saving without a choice here writes that key back.
    dropdown->setCurrentIndex(dropdown->findData(key));
    dropdown->setAccessibleName(operationActionLabel(action));
    const int index = int(dropdowns_.size());
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so filling in
    // the dropdown does not touch bindings_. The index is captured by value because it belongs to
    // this turn of the loop.
    connect(dropdown, &QComboBox::activated, this, [this, index, dropdown](int choice) {
      bindings_[index].second = dropdown->itemData(choice).toString();
    });
    dropdowns_.append(dropdown);
    addRow(operationActionLabel(action), dropdown);
  }


  cancel_ = addAction(QStringLiteral("Cancel"), ButtonKind::Text);
  save_ = addAction(QStringLiteral("Save"), ButtonKind::Filled);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &KeyBindingsDialog::save);
}

void KeyBindingsDialog::addRow(const QString& text, Dropdown* dropdown) {
  auto* row = new QHBoxLayout;
  row->setSpacing(theme::metrics::kSpacingLarge);
  auto* label = new QLabel(text);
  label->setFont(theme::monospaceFont(kActionFontSize, QFont::Medium));
  label->setFixedWidth(kActionLabelWidth);
  label->setBuddy(dropdown);
  row->addWidget(label);
  row->addWidget(dropdown, 1);
  content().addLayout(row);
}

QStringList KeyBindingsDialog::keyNames() {
  QStringList names;
  for (int n = 1; n <= 8; ++n) names.append(QStringLiteral("F%1").arg(n));
  return names;
}

// The check comes before the first write, so a refused set leaves the settings as they were and
// the dialog open for another try.
void KeyBindingsDialog::save() {
  QSet<QString> distinct;
  for (const auto& [action, key] : bindings_) distinct.insert(key);
  // A set holds a repeated key once: eight commands with F3 chosen twice give 7 distinct keys
  // against 8 bindings.
  if (distinct.size() < bindings_.size()) {
    showSnackBar(QStringLiteral("Each command needs a different function key."), kDuplicateSnackMs);
    return;
  }
  for (const auto& [action, key] : bindings_)
    settings_.setKeyBinding(operationActionId(action), key);
  // Push-to-talk is kept out of the comparison above because its list holds none of the keys a
  // command can have.
  settings_.setPushToTalkKey(pushToTalk_->currentData().toString());
  accept();
}

}  // namespace voxpile
