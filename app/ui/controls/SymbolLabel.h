#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <string_view>

class QLabel;

namespace bellwick {

// A symbol followed by a caption-size text, both in one colour (a tint, made to read on the
// palette), or in the secondary style when no colour is given; the text wraps.
class SymbolLabel final : public QWidget {
  public:
    SymbolLabel(std::string_view symbol, const QString& text, std::optional<QColor> tint,
                QWidget* parent = nullptr);

    QString text() const;

  private:
    QLabel* text_;
};

}  // namespace bellwick
