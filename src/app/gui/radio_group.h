// A captioned group of radio buttons whose value is the 0-based item chosen, -1 for none.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>

#include "settings/conversion_settings.h"

namespace vz::gui {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // Items fill the columns top to bottom; first_column_items, when given, sets how many go into
  // the first of two columns.
  RadioGroup(const settings::RadioGroupSpec& spec, int columns, QWidget* parent = nullptr,
             int first_column_items = 0);

  int ItemIndex() const { return buttons_->checkedId(); }
  // -1 (or any value outside the items) leaves no button chosen.
  void SetItemIndex(int index);
  int ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }
  QString ItemText(int index) const;

 signals:
  void ItemChanged(int index);

 private:
  QButtonGroup* buttons_;
};

}  // namespace vz::gui
