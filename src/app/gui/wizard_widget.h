// A wizard of fixed pages: a header with title, subtitle and picture, the page area and a button
// bar with Back, Next and Quit. Page handlers run first on a press and may stop it; then the
// wizard-wide Back handler; then the move to the neighbouring enabled page.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <vector>

namespace vz::gui {

class WizardWidget : public QWidget {
  Q_OBJECT

 public:
  // Sets stop to end the press before the move.
  using PressHandler = std::function<void(bool& stop)>;

  struct PageHeader {
    QString title;
    QString subtitle;
    bool title_strip = false;    // the title on a sky-blue strip
    bool subtitle_bold = false;  // 13 pixels bold, else 11 pixels regular
    bool shows_next = true;
  };

  explicit WizardWidget(QWidget* parent = nullptr);

  int AddPage(QWidget* page, const PageHeader& header);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int ActivePage() const { return active_; }
  QWidget* Page(int index) const { return pages_[index].widget; }

  // Makes a page active and reports the change, whatever caused it.
  void SetActivePage(int index);
  void SetPageEnabled(int index, bool enabled) { pages_[index].enabled = enabled; }

  void SetPageTitle(int index, const QString& title);
  void SetPageSubtitle(int index, const QString& subtitle);
  QString PageTitle(int index) const { return pages_[index].header.title; }
  QString PageSubtitle(int index) const { return pages_[index].header.subtitle; }

  void SetNextHandler(int page, PressHandler handler) { pages_[page].on_next = std::move(handler); }
  void SetBackHandler(int page, PressHandler handler) { pages_[page].on_back = std::move(handler); }
  void SetWizardBackHandler(std::function<void()> handler) { on_back_ = std::move(handler); }
  void SetQuitHandler(std::function<void()> handler) { on_quit_ = std::move(handler); }

  QPushButton* BackButton() const { return back_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* QuitButton() const { return quit_; }
  void SetHeaderPicture(const QPixmap& picture);
  QWidget* Header() const { return header_; }
  QLabel* TitleLabel() const { return title_; }
  QLabel* SubtitleLabel() const { return subtitle_; }

 signals:
  void ActivePageChanged(int page);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct PageEntry {
    QWidget* widget = nullptr;
    PageHeader header;
    bool enabled = true;
    PressHandler on_next;
    PressHandler on_back;
  };

  void PressNext();
  void PressBack();
  void ShowHeader();
  void ApplyHeaderColours();

  std::vector<PageEntry> pages_;
  int active_ = -1;
  QWidget* header_;
  QString header_text_;
  bool applying_colours_ = false;
  QStackedWidget* stack_;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* picture_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* quit_;
  std::function<void()> on_back_;
  std::function<void()> on_quit_;
};

}  // namespace vz::gui
