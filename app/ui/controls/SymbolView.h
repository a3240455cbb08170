#pragma once

#include <QIcon>
#include <QWidget>
#include <string>
#include <string_view>

namespace bellwick {

// A symbol at a fixed size, drawn from its SVG at the screen's pixel ratio so it stays sharp at
// any scale, in the colour of this widget's text (its foreground role), disabled colour while
// disabled; or a picture of its own (the app's icon). Screen readers see an image with the name.
class SymbolView final : public QWidget {
    Q_OBJECT
  public:
    SymbolView(std::string_view symbol, int size, const QString& name, QWidget* parent = nullptr);
    SymbolView(const QIcon& icon, int size, const QString& name, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string symbol_;
    QIcon icon_;
    QSize size_;
};

}  // namespace bellwick
