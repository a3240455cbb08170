#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenu>

#include "Palettes.h"
#include "ShellFixture.h"
#include "qt/Symbols.h"

namespace bellwick::test {
namespace {

// The menu Bellwick draws itself (a left click on a StatusNotifierItem panel, any click on an
// XEmbed tray), as a user sees it.
class MenuAppearanceTest : public ShellFixture {
  protected:
    ~MenuAppearanceTest() override { QApplication::setPalette(lightPalette()); }

    // The menu as painted, and the square at the left of each item where the state shows.
    QImage render(QMenu& menu) {
        menu.setActiveAction(nullptr);
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        return menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage stateColumn(const QImage& picture, QMenu& menu, QAction* item) {
        const QRect row = menu.actionGeometry(item);
        return picture.copy(QRect(row.left(), row.top(), row.height() + 4, row.height()));
    }
};

TEST_F(MenuAppearanceTest, OwnMenuShowsOnAndOffAsCheckBoxesInLightAndDarkPalettes) {
    store().batteryEnabled = false;
    store().usbEnabled = false;
    auto& c = controller();
    QMenu& menu = c.menu();
    emit menu.aboutToShow();
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        SCOPED_TRACE(name);
        // The palette a dark desktop hands Qt at start: the menu's own follows it only then.
        QApplication::setPalette(palette);
        menu.setPalette(palette);
        const QImage picture = render(menu);
        picture.save(QString::fromStdString(screenshotPath(std::string("own-menu-") + name)));

        // The state reads from a mark that is the same for every item, not from its icon.
        const QImage cpuOn = stateColumn(picture, menu, c.cpuMenuItem());
        const QImage batteryOff = stateColumn(picture, menu, c.batteryMenuItem());
        EXPECT_EQ(stateColumn(picture, menu, c.wifiMenuItem()), cpuOn) << "on looks alike";
        EXPECT_EQ(stateColumn(picture, menu, c.usbMenuItem()), batteryOff) << "off looks alike";
        EXPECT_EQ(stateColumn(picture, menu, c.agentsMenuItem()), batteryOff);
        EXPECT_EQ(stateColumn(picture, menu, c.muteMenuItem()), batteryOff);
        ASSERT_NE(cpuOn, batteryOff) << "on differs from off";
        int differing = 0;
        for (int y = 0; y < cpuOn.height(); ++y)
            for (int x = 0; x < cpuOn.width(); ++x)
                differing += contrastRatio(cpuOn.pixelColor(x, y), batteryOff.pixelColor(x, y)) > 2;
        EXPECT_GE(differing, 6) << "a check mark, not a faint frame";
    }

    // What a screen reader is told.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(tree, nullptr);
    std::map<QString, bool> checked;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* item = tree->child(i);
        if (item && item->state().checkable)
            checked[item->text(QAccessible::Name)] = item->state().checked;
    }
    EXPECT_EQ(checked, (std::map<QString, bool>{{"Mute All Sounds", false},
                                                {"Mute for 1 Hour", false},
                                                {"Battery", false},
                                                {"CPU", true},
                                                {"WiFi", true},
                                                {"USB", false},
                                                {"Agents", false}}));
}

TEST(SymbolColoursTest, BundledSymbolsTakeThePaletteTextOrThePanelTone) {
    ensureWidgetApplication();
    EXPECT_GE(contrastRatio(panelSymbolColor, Qt::white), 3.0);
    EXPECT_GE(contrastRatio(panelSymbolColor, QColor(0x2f, 0x2f, 0x2f)), 3.0);

    // Every pixel with any coverage carries the colour; only the coverage varies.
    auto colours = [](const QIcon& icon) {
        std::set<QRgb> out;
        const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) out.insert(image.pixel(x, y) & 0xffffff);
        return out;
    };
    for (const char* symbol : {"battery.100", "wifi", "speaker.slash.fill", "sparkles"}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(colours(panelSymbolIcon(symbol)),
                  std::set<QRgb>{panelSymbolColor.rgb() & 0xffffff});
        for (const QPalette& palette : {lightPalette(), darkPalette()}) {
            QApplication::setPalette(palette);
            EXPECT_EQ(colours(symbolIcon(symbol)),
                      std::set<QRgb>{palette.color(QPalette::WindowText).rgb() & 0xffffff})
                << "drawn in the text colour of the palette in use when it paints";
        }
    }
    QApplication::setPalette(lightPalette());
    EXPECT_TRUE(panelSymbolIcon("no.such.symbol").isNull());
}

// The white details inside filled symbols stay see-through under the tint: the centre of the
// clock's face holds its hands, the seal's its check.
TEST(SymbolColoursTest, DetailsInsideFilledSymbolsStayVisible) {
    ensureWidgetApplication();
    for (const char* symbol :
         {"clock.fill", "checkmark.seal.fill", "envelope.fill", "xmark.circle.fill"}) {
        SCOPED_TRACE(symbol);
        const QImage image =
            symbolIcon(symbol).pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
        int clear = 0;
        for (int y = 14; y < 34; ++y)
            for (int x = 14; x < 34; ++x) clear += qAlpha(image.pixel(x, y)) < 64;
        EXPECT_GE(clear, 20) << "the detail has drowned in the fill";
    }
}

}  // namespace
}  // namespace bellwick::test
