/*
 * Builds a wizard window from a header band, a stack of pages and a Back, Next and Quit bar, and
 * moves between pages on button presses. Pages are kept in pages_ at the same index as in the
 * stack, and active_ stays -1 until SetActivePage is first called. Each press runs inside
 * RunGuarded; Next and Back call the active page's handler, which can stop the press, then step to
 * the nearest enabled page in that direction. Header colours follow the palette and are reapplied
 * on each palette change, and ShowHeader redraws the labels from the active page's header.
 */
#include "app/gui/wizard_widget.h"

#include <QEvent>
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
  header_ = header;
  header->setObjectName("wizardHeader");
  header->setAutoFillBackground(true);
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
  bar->setMinimumHeight(kButtonBarHeight);
  bar->setFrameShape(QFrame::NoFrame);
  // The separator line belongs to the window, not the bar, and sits between the page area and the
  // buttons.
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  back_ = new QPushButton(tr("< &Back"), bar);
  next_ = new QPushButton(tr("&Next >"), bar);
  quit_ = new QPushButton(tr("Quit"), bar);
  for (QPushButton* b : {back_, next_, quit_}) {
    b->setMinimumWidth(kButtonWidth);  // wider when the font needs it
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

  // No page is active yet, so ShowHeader returns early here; the labels get their styles on the
  // first SetActivePage.
  ApplyHeaderColours();
  // Every button press runs through RunGuarded.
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
  // The page index matches its stack index because both grow by one on each call; a new page
  // starts enabled with no handlers.
  pages_.push_back(PageEntry{page, header, true, {}, {}});
  return PageCount() - 1;
}

void WizardWidget::SetHeaderPicture(const QPixmap& picture) { picture_->setPixmap(picture); }

// The header band and its texts take their colours from one palette, so a dark theme gives a
// dark band with light texts: the band runs from the base colour towards the highlight, the
// texts have the text colour of that base. The sky-blue title strip sets both of its colours.
void WizardWidget::ApplyHeaderColours() {
  const QPalette& p = palette();
  const QColor base = p.color(QPalette::Base);
  const QColor highlight = p.color(QPalette::Highlight);
  // Blends per channel; t of 0.18 moves 18% of the way. Example: base (1, 1, 1) towards highlight
  // (0, 0.4, 0.8) gives (0.82, 0.892, 0.964).
  auto mix = [](const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - t) + b.redF() * t),
                            static_cast<float>(a.greenF() * (1 - t) + b.greenF() * t),
                            static_cast<float>(a.blueF() * (1 - t) + b.blueF() * t));
  };
  // Kept for ShowHeader, which builds the label style sheets from it.
  header_text_ = p.color(QPalette::Text).name();
  header_->setStyleSheet(
      QStringLiteral("#wizardHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                     "stop:0 %1, stop:1 %2); border-bottom: 1px solid %3; }")
          .arg(base.name(), mix(base, highlight, 0.18).name(),
               p.color(QPalette::Mid).name()));
  // Restyles the labels with the new text colour.
  ShowHeader();
}

void WizardWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The flag stops ApplyHeaderColours from being re-entered if applying the colours raises another
  // palette change.
  if (event->type() == QEvent::PaletteChange && !applying_colours_) {
    applying_colours_ = true;
    ApplyHeaderColours();
    applying_colours_ = false;
  }
}

void WizardWidget::ShowHeader() {
  if (active_ < 0) return;
  const PageHeader& h = pages_[active_].header;
  title_->setText(h.title);
  // The strip uses fixed colours whatever the theme; without it the title takes the palette's text
  // colour.
  title_->setStyleSheet(
      h.title_strip
          ? QStringLiteral("font-size: 16px; font-weight: bold; background: #87ceeb; "
                           "color: #000000; padding: 1px 4px;")
          : QStringLiteral("font-size: 16px; font-weight: bold; color: %1; padding: 1px 4px;")
                .arg(header_text_));
  subtitle_->setText(h.subtitle);
  subtitle_->setStyleSheet(
      (h.subtitle_bold ? QStringLiteral("font-size: 13px; font-weight: bold; ")
                       : QStringLiteral("font-size: 11px; ")) +
      QStringLiteral("color: %1; padding-left: 4px;").arg(header_text_));
}

void WizardWidget::SetActivePage(int index) {
  // Out-of-range indexes are ignored. Back is disabled only on page 0, even if every earlier page
  // is disabled.
  if (index < 0 || index >= PageCount()) return;
  active_ = index;
  stack_->setCurrentIndex(index);
  ShowHeader();
  back_->setEnabled(index != 0);
  next_->setVisible(pages_[index].header.shows_next);
  // Emitted even when the index was already active.
  emit ActivePageChanged(index);
}

void WizardWidget::SetPageTitle(int index, const QString& title) {
  pages_[index].header.title = title;
  // Other pages show the new text when they become active.
  if (index == active_) ShowHeader();
}

void WizardWidget::SetPageSubtitle(int index, const QString& subtitle) {
  pages_[index].header.subtitle = subtitle;
  if (index == active_) ShowHeader();
}

void WizardWidget::PressNext() {
  if (active_ < 0) return;
  bool stop = false;
  // The handler may set stop, or call SetActivePage itself.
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
  // Runs only when the page handler did not stop the press; Next has no wizard-wide counterpart.
  if (on_back_) on_back_();
  // Searches backwards from the page active after both handlers ran.
  for (int i = active_ - 1; i >= 0; --i) {
    if (pages_[i].enabled) {
      SetActivePage(i);
      return;
    }
  }
}

}  // namespace vz::gui
