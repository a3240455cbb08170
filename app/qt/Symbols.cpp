/*
 * Turns a symbol's name into an icon that is tinted as it paints. The coloured variants all end in
 * tinted, which registers the resources before it looks for the drawing; otherwise a bundled file
 * would seem to be missing.
 */
#include "qt/Symbols.h"

#include <QFile>
#include <QPixmap>

#include "qt/TintedSymbolEngine.h"

// Q_INIT_RESOURCE must not be used inside a namespace, hence this function outside it.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace bellwick {
namespace {

QIcon tinted(std::string_view symbol, TintedSymbolEngine::Tint tint) {
    initShellResources();
    const QString path = bundledSymbolPath(symbol);
    if (!QFile::exists(path)) return {};
    return QIcon(new TintedSymbolEngine(path, tint));
}

}  // namespace

QString bundledSymbolPath(std::string_view symbol) {
    return QStringLiteral(":/symbols/") +
           QString::fromUtf8(symbol.data(), qsizetype(symbol.size())) + QStringLiteral(".svg");
}

QIcon symbolIcon(std::string_view symbol, QPalette::ColorRole role) { return tinted(symbol, role); }

QIcon symbolIcon(std::string_view symbol, const QColor& colour) { return tinted(symbol, colour); }

QIcon panelSymbolIcon(std::string_view symbol) { return symbolIcon(symbol, panelSymbolColor); }

QIcon blankSymbolIcon() {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48}) {
        QPixmap blank(side, side);
        blank.fill(Qt::transparent);
        icon.addPixmap(blank);
    }
    return icon;
}

void initShellResources() {
    // A local static is initialised once, so later calls cost next to nothing.
    static const bool done = [] {
        initIconResources();
        return true;
    }();
    (void)done;
}

}  // namespace bellwick
