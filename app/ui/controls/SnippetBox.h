#pragma once

#include <QFrame>

class QPlainTextEdit;

namespace bellwick {

// Shows a piece of configuration exactly: monospaced, selectable, scrolling inside a fixed
// height, on the text background with a faint rounded outline.
class SnippetBox final : public QFrame {
  public:
    explicit SnippetBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit& view() { return *text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPlainTextEdit* text_;
};

}  // namespace bellwick
