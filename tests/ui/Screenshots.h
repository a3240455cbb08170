#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace bellwick::test {

// A dark palette of the kind desktop themes use, for the dark screenshots.
inline QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x73));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Writes <build>/screenshots/<name>-light.png and -dark.png, in the Fusion style. The widget is
// built afresh under each palette (some styles copy palette colours when they are made); `show`
// builds and prepares it and returns the widget to picture.
inline void saveScreenshots(const std::string& name,
                            const std::function<std::unique_ptr<QWidget>()>& show) {
    const auto dir = std::filesystem::path(BELLWICK_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    static QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (QApplication::style() != fusion) QApplication::setStyle(fusion);
    const QPalette before = QApplication::palette();
    for (const auto& [suffix, palette] :
         {std::pair<const char*, QPalette>{"light", fusion->standardPalette()},
          std::pair<const char*, QPalette>{"dark", darkPalette()}}) {
        QApplication::setPalette(palette);
        auto widget = show();
        QApplication::processEvents();
        widget->grab().save(
            QString::fromStdString((dir / (name + "-" + suffix + ".png")).string()));
    }
    QApplication::setPalette(before);
}

}  // namespace bellwick::test
