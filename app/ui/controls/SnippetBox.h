#pragma once

#include <QFrame>

class QPlainTextEdit;
class QToolButton;

namespace bellwick {

// Shows a piece of configuration exactly: monospaced, selectable, on the text background with
// a faint rounded outline. A long one shows its first lines and scrolls, with "Expand" to
// show all of it at once and "Collapse" to fold it again.
class SnippetBox final : public QFrame {
  public:
    static constexpr int shownLines = 8;

    explicit SnippetBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit& view() { return *text_; }
    QToolButton& expandButton() { return *expand_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // How many lines the box shows without scrolling.
    int visibleLines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fit();
    int lineCount() const;

    QPlainTextEdit* text_;
    QToolButton* expand_;
    bool expanded_ = false;
};

}  // namespace bellwick
