#pragma once

#include <QIcon>
#include <QWidget>
#include <string_view>

namespace bellwick {

// A symbol at a fixed size, drawn from its SVG at the screen's pixel ratio so it stays sharp at
// any scale; greyed like text while disabled. Screen readers see an image with the given name.
class SymbolView final : public QWidget {
    Q_OBJECT
  public:
    SymbolView(std::string_view symbol, int size, const QString& name, QWidget* parent = nullptr);
    SymbolView(const QIcon& icon, int size, const QString& name, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol);
    std::string_view symbol() const { return symbol_; }
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string_view symbol_;
    QIcon icon_;
    QSize size_;
};

}  // namespace bellwick
