/*
 * Builds a captioned group box of radio buttons from a spec: the caption and object name come from
 * the spec, and each item becomes a button whose id is its index, placed in a grid. The group's
 * value is the id of the checked button, -1 when none. SetItemIndex either checks the button with
 * that id or unchecks them all. ItemChanged fires with the new index when a button becomes
 * checked, or with -1 when a chosen group is cleared.
 */
#include "app/gui/radio_group.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace vz::gui {

RadioGroup::RadioGroup(const settings::RadioGroupSpec& spec, int columns, QWidget* parent,
                       int first_column_items)
    : QGroupBox(QString::fromUtf8(spec.caption.data(), static_cast<int>(spec.caption.size())),
                parent),
      buttons_(new QButtonGroup(this)) {
  setObjectName(QString::fromUtf8(spec.control.data(), static_cast<int>(spec.control.size())));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setVerticalSpacing(2);
  const int count = static_cast<int>(spec.items.size());
  // Rows per column: with a first-column count, the larger of that count and the remainder;
  // otherwise count divided by columns, rounded up. For example, 5 items in 2 columns give 3 rows,
  // with buttons 0 to 2 in column 0 and 3 and 4 in column 1.
  const int rows = first_column_items > 0 ? std::max(first_column_items, count - first_column_items)
                                          : (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    const auto& item = spec.items[i];
    auto* button =
        new QRadioButton(QString::fromUtf8(item.data(), static_cast<int>(item.size())), this);
    buttons_->addButton(button, i);
    if (first_column_items > 0) {
      layout->addWidget(button, i < first_column_items ? i : i - first_column_items,
                        i < first_column_items ? 0 : 1);
    } else {
      layout->addWidget(button, i % rows, i / rows);
    }
  }
  // An empty stretch row below the last button keeps the buttons at the top of the box.
  layout->setRowStretch(rows, 1);
  // Only the button being turned on emits, so switching from one item to another gives one
  // ItemChanged, not two.
  connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) emit ItemChanged(id);
  });
}

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = buttons_->button(index)) {
    button->setChecked(true);
    return;
  }
  const int before = ItemIndex();
  // An exclusive group won't let its checked button be unchecked, so exclusivity is turned off
  // while every button is cleared and then restored.
  buttons_->setExclusive(false);
  for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
  buttons_->setExclusive(true);
  // -1 is emitted only when something was chosen before, so clearing an already empty group is
  // silent.
  if (before != -1) emit ItemChanged(-1);
}

QString RadioGroup::ItemText(int index) const {
  QAbstractButton* button = buttons_->button(index);
  return button != nullptr ? button->text() : QString();
}

}  // namespace vz::gui
