#pragma once

#include <QProxyStyle>

namespace bellwick {

// Bellwick's own menu: styles such as Fusion draw a checkable item that has an icon as the icon
// in a sunken frame, which does not read as on or off. Checkable items are drawn without their
// icon, so the style draws its check box; the panel's rendering of the same items keeps the
// icons.
class MenuCheckStyle final : public QProxyStyle {
  public:
    MenuCheckStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

}  // namespace bellwick
