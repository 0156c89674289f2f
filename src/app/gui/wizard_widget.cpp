#include "app/gui/wizard_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/gui/error_box_application.h"

namespace vz::gui {

namespace {
constexpr int kButtonBarHeight = 42;
constexpr int kButtonWidth = 75;
}  // namespace

WizardWidget::WizardWidget(QWidget* parent) : QWidget(parent) {
  auto* header = new QFrame(this);
  header->setObjectName("wizardHeader");
  header->setAutoFillBackground(true);
  header->setStyleSheet(
      "#wizardHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, "
      "stop:1 #dbe8f7); border-bottom: 1px solid #a0a0a0; }");
  title_ = new QLabel(header);
  title_->setObjectName("wizardTitle");
  subtitle_ = new QLabel(header);
  subtitle_->setObjectName("wizardSubtitle");
  subtitle_->setWordWrap(true);
  picture_ = new QLabel(header);
  picture_->setFixedSize(160, 52);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch();
  auto* header_layout = new QHBoxLayout(header);
  header_layout->setContentsMargins(10, 6, 8, 6);
  header_layout->addLayout(texts, 1);
  header_layout->addWidget(picture_, 0, Qt::AlignTop);

  stack_ = new QStackedWidget(this);

  auto* bar = new QFrame(this);
  bar->setFixedHeight(kButtonBarHeight);
  bar->setFrameShape(QFrame::NoFrame);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  back_ = new QPushButton(tr("< &Back"), bar);
  next_ = new QPushButton(tr("&Next >"), bar);
  quit_ = new QPushButton(tr("Quit"), bar);
  for (QPushButton* b : {back_, next_, quit_}) {
    b->setFixedWidth(kButtonWidth);
    b->setAutoDefault(false);
  }
  auto* bar_layout = new QHBoxLayout(bar);
  bar_layout->setContentsMargins(8, 0, 8, 0);
  bar_layout->addStretch();
  bar_layout->addWidget(back_);
  bar_layout->addWidget(next_);
  bar_layout->addSpacing(10);
  bar_layout->addWidget(quit_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header);
  layout->addWidget(stack_, 1);
  layout->addWidget(line);
  layout->addWidget(bar);

  connect(next_, &QPushButton::clicked, this, [this] { RunGuarded([this] { PressNext(); }); });
  connect(back_, &QPushButton::clicked, this, [this] { RunGuarded([this] { PressBack(); }); });
  connect(quit_, &QPushButton::clicked, this, [this] {
    RunGuarded([this] {
      if (on_quit_) on_quit_();
    });
  });
}

int WizardWidget::AddPage(QWidget* page, const PageHeader& header) {
  stack_->addWidget(page);
  pages_.push_back(PageEntry{page, header, true, {}, {}});
  return PageCount() - 1;
}

void WizardWidget::SetHeaderPicture(const QPixmap& picture) { picture_->setPixmap(picture); }

void WizardWidget::ShowHeader() {
  if (active_ < 0) return;
  const PageHeader& h = pages_[active_].header;
  title_->setText(h.title);
  title_->setStyleSheet(h.title_strip
                            ? "font-size: 16px; font-weight: bold; background: #87ceeb; "
                              "padding: 1px 4px;"
                            : "font-size: 16px; font-weight: bold; padding: 1px 4px;");
  subtitle_->setText(h.subtitle);
  subtitle_->setStyleSheet(h.subtitle_bold ? "font-size: 13px; font-weight: bold; padding-left: 4px;"
                                           : "font-size: 11px; padding-left: 4px;");
}

void WizardWidget::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return;
  active_ = index;
  stack_->setCurrentIndex(index);
  ShowHeader();
  back_->setEnabled(index != 0);
  next_->setVisible(pages_[index].header.shows_next);
  emit ActivePageChanged(index);
}

void WizardWidget::SetPageTitle(int index, const QString& title) {
  pages_[index].header.title = title;
  if (index == active_) ShowHeader();
}

void WizardWidget::SetPageSubtitle(int index, const QString& subtitle) {
  pages_[index].header.subtitle = subtitle;
  if (index == active_) ShowHeader();
}

void WizardWidget::PressNext() {
  if (active_ < 0) return;
  bool stop = false;
  if (pages_[active_].on_next) pages_[active_].on_next(stop);
  if (stop) return;
  // From the page active at this moment: a handler may have moved it.
  for (int i = active_ + 1; i < PageCount(); ++i) {
    if (pages_[i].enabled) {
      SetActivePage(i);
      return;
    }
  }
}

void WizardWidget::PressBack() {
  if (active_ < 0) return;
  bool stop = false;
  if (pages_[active_].on_back) pages_[active_].on_back(stop);
  if (stop) return;
  if (on_back_) on_back_();
  for (int i = active_ - 1; i >= 0; --i) {
    if (pages_[i].enabled) {
      SetActivePage(i);
      return;
    }
  }
}

}  // namespace vz::gui
