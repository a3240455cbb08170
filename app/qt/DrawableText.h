#pragma once

#include <QFont>
#include <QString>

namespace bellwick {

// The text without the emoji and symbols that no installed font can draw, which would show
// as empty boxes (a desktop without a colour emoji font); the spaces they leave are tidied.
// Letters stay whatever the fonts: a name or a path must read as it was given. Qt's own font
// fallback decides, so a font installed later, or added to the application, brings them back.
QString drawableText(const QString& text, const QFont& font = QFont());

// Whether the fonts can draw every character of one grapheme cluster in the font or its
// fallbacks.
bool fontsCanDraw(const QString& cluster, const QFont& font = QFont());

}  // namespace bellwick
