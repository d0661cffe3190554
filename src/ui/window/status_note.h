#pragma once
// A note at the right of the status bar that never crowds out the link's
// message: at most the width it is given, its text cut with "..." where it
// does not fit, and the whole text, or a longer one, in its tooltip.

#include <QLabel>
#include <QString>

namespace ui {

class StatusNote : public QLabel {
 public:
  explicit StatusNote(QWidget* parent);

  // Empty hides the note. `detail`, when given, is the tooltip instead of `text`.
  void Show(const QString& text, const QString& detail = {});
  // The whole text, however much of it is shown.
  const QString& FullText() const { return fullText_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString fullText_;
};

}  // namespace ui
