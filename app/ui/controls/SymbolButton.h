#pragma once

#include <QToolButton>
#include <string_view>

namespace bellwick {

// A borderless button that shows only a symbol, drawn in the palette's button-text colour so it
// reads on light and dark themes alike. Being icon-only, it carries an accessible name and a
// tooltip.
class SymbolButton final : public QToolButton {
    Q_OBJECT

  public:
    SymbolButton(std::string_view symbol, const QString& name, const QString& toolTip,
                 QWidget* parent);

    void setSymbol(std::string_view symbol);

  private:
    void tint();

    std::string symbol_;
};

}  // namespace bellwick
