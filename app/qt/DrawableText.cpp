#include "qt/DrawableText.h"

#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace bellwick {
namespace {

// Emoji and other pictographs are symbols (So, Sm), some with a presentation selector or
// joiners inside their cluster; characters below U+2000 every text font has.
bool isSymbol(const QString& cluster) {
    const auto codes = cluster.toUcs4();
    if (codes.isEmpty() || codes.front() < 0x2000) return false;
    const auto category = QChar::category(codes.front());
    return category == QChar::Symbol_Other || category == QChar::Symbol_Math ||
           (codes.front() >= 0x1F000 && category == QChar::Other_NotAssigned);
}

}  // namespace

bool fontsCanDraw(const QString& cluster, const QFont& font) {
    QTextLayout layout(cluster, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Glyph 0 is the font's "missing" box: no font of the fallback chain had the character.
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return false;
    return true;
}

QString drawableText(const QString& text, const QFont& font) {
    bool plain = true;
    for (QChar c : text) plain = plain && c.unicode() < 0x2000;
    if (plain) return text;

    QString out;
    bool dropped = false;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype from = 0, to = clusters.toNextBoundary(); to != -1;
         from = to, to = clusters.toNextBoundary()) {
        const QString cluster = text.mid(from, to - from);
        if (isSymbol(cluster) && !fontsCanDraw(cluster, font)) {
            dropped = true;
            continue;
        }
        out += cluster;
    }
    if (!dropped) return text;
    // "Code 🎉" reads "Code", "a 🎉 b" reads "a b".
    static const QRegularExpression doubleSpaces(QStringLiteral("[ \\t]{2,}"));
    static const QRegularExpression spaceBeforeBreak(QStringLiteral("[ \\t]+(?=\\n|$)"));
    static const QRegularExpression spaceAfterBreak(QStringLiteral("(^|\\n)[ \\t]+"));
    out.replace(doubleSpaces, QStringLiteral(" "));
    out.replace(spaceBeforeBreak, QString());
    out.replace(spaceAfterBreak, QStringLiteral("\\1"));
    return out;
}

}  // namespace bellwick
