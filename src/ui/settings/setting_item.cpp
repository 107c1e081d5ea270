/*
 * Builds a card with its title label in place from the start; the content widget joins the same
 * vertical column later, below the title, through setChild.
 */
#include "ui/settings/setting_item.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/theme.h"

namespace voxpile {

SettingItem::SettingItem(const QString& title, QWidget* parent)
    : QFrame(parent), title_(new QLabel(title, this)) {
  setObjectName(QStringLiteral("settingItem"));
  setAccessibleName(title);
  setAttribute(Qt::WA_StyledBackground);
  title_->setProperty("textStyle", QStringLiteral("titleMedium"));
  title_->setFont(theme::font(theme::TextStyle::TitleMedium));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargins);
  column->setSpacing(kTitleGap);
  column->addWidget(title_);
}

// Until this runs, child() returns null and the card shows only its title.
void SettingItem::setChild(QWidget* child) {
  child_ = child;
  layout()->addWidget(child);
}

QString SettingItem::title() const { return title_->text(); }

}  // namespace voxpile
