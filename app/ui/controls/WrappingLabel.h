#pragma once

#include <QLabel>
#include <array>

namespace bellwick {

// A word-wrapped label that remembers its height at the last few widths. QLabel shapes its
// whole text again on every height query, and nested layouts ask each label many times per
// pass: a tab of wrapped notes spent most of its first show doing that.
class WrappingLabel final : public QLabel {
  public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);
    explicit WrappingLabel(QWidget* parent) : WrappingLabel(QString(), parent) {}

    int heightForWidth(int width) const override;

  protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Everything of the label's own that its height depends on.
    struct Shape {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        bool wrap = false;
        bool operator==(const Shape&) const = default;
    };
    struct Entry {
        int width = -1;
        int height = 0;
    };
    Shape shape() const;
    void forget() const;

    mutable Shape measured_;
    mutable std::array<Entry, 4> heights_{};
    mutable std::size_t next_ = 0;
};

}  // namespace bellwick
