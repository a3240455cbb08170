#include "qt/ShortTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace bellwick {

QString shortTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // The C locale's short format keeps the seconds.
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format.trimmed();
}

std::string shortTimeText(const LocalTime& time) {
    return QLocale().toString(QTime(time.hour, time.minute), shortTimeFormat()).toStdString();
}

}  // namespace bellwick
