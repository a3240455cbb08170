#include "qt/Symbols.h"

#include <QFile>
#include <array>
#include <utility>

#include "qt/TintedSymbolEngine.h"

static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace bellwick {
namespace {

// Symbol name → freedesktop icon name (the standard icon names where there is one, else the common
// names of Breeze and Adwaita).
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> symbolTable{{
    {"speaker.slash.fill", "audio-volume-muted"},
    {"speaker.wave.2.fill", "audio-volume-medium"},
    {"speaker.wave.3.fill", "audio-volume-high"},
    {"speaker.fill", "audio-volume-low"},
    {"battery.100", "battery-full"},
    {"cpu", "cpu"},
    {"wifi", "network-wireless"},
    {"cable.connector", "drive-removable-media-usb"},
    {"sparkles", "starred"},
    {"face.smiling", "face-smile"},
    {"gearshape", "preferences-system"},
    {"music.note.list", "audio-x-generic"},
    {"clock", "appointment-soon"},
    {"clock.fill", "appointment-soon"},
    {"menubar.dock.rectangle", "preferences-desktop"},
    {"arrow.circlepath", "view-refresh"},
    {"arrow.counterclockwise", "edit-undo"},
    {"arrow.clockwise.circle", "view-refresh"},
    {"person.fill", "user-identity"},
    {"globe", "applications-internet"},
    {"envelope.fill", "mail-message-new"},
    {"play.circle", "media-playback-start"},
    {"magnifyingglass", "edit-find"},
    {"trash", "edit-delete"},
    {"pencil", "document-edit"},
    {"checkmark.seal.fill", "emblem-ok"},
    {"xmark.circle.fill", "edit-clear"},
    {"moon.fill", "notifications-disabled"},
    {"hourglass", "chronometer"},
    {"terminal", "utilities-terminal"},
}};

}  // namespace

QString themeIconName(std::string_view symbol) {
    for (const auto& [name, theme] : symbolTable)
        if (name == symbol) return QString::fromUtf8(theme.data(), qsizetype(theme.size()));
    return {};
}

QString bundledSymbolPath(std::string_view symbol) {
    return QStringLiteral(":/symbols/") +
           QString::fromUtf8(symbol.data(), qsizetype(symbol.size())) + QStringLiteral(".svg");
}

QIcon bundledSymbolIcon(std::string_view symbol, SymbolTone tone) {
    initShellResources();
    const QString path = bundledSymbolPath(symbol);
    if (!QFile::exists(path)) return {};
    return QIcon(new TintedSymbolEngine(
        path, tone == SymbolTone::panel ? std::optional<QColor>(panelSymbolColor) : std::nullopt));
}

namespace {

QIcon themedSymbol(std::string_view symbol, SymbolTone tone) {
    QIcon fallback = bundledSymbolIcon(symbol, tone);
    const QString theme = themeIconName(symbol);
    if (theme.isEmpty()) return fallback;
    return QIcon::fromTheme(theme, fallback);
}

}  // namespace

QIcon symbolIcon(std::string_view symbol) { return themedSymbol(symbol, SymbolTone::paletteText); }

QIcon panelSymbolIcon(std::string_view symbol) { return themedSymbol(symbol, SymbolTone::panel); }

void initShellResources() {
    static const bool done = [] {
        initIconResources();
        return true;
    }();
    (void)done;
}

}  // namespace bellwick
