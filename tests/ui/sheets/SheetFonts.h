#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <functional>
#include <memory>
#include <string>

#include "support/ui/WidgetApplication.h"

namespace bellwick::test {

// A sheet made afresh at the default font and at one 1.6 times as large, shown: each of its
// labels is as tall as its text needs and inside the sheet; then `check` looks at the rest.
template <typename Sheet>
void atDefaultAndLargerFont(const std::function<std::unique_ptr<Sheet>()>& make,
                            const std::function<void(Sheet& sheet, double scale)>& check) {
    ensureWidgetApplication();
    const QFont before = QApplication::font();
    for (double scale : {1.0, 1.6}) {
        QFont font = before;
        font.setPointSizeF(before.pointSizeF() * scale);
        QApplication::setFont(font);
        auto sheet = make();
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        QApplication::processEvents();
        for (auto* label : sheet->template findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().left(20).toStdString() + " at x" + std::to_string(scale));
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            EXPECT_GE(label->height(), needed);
            EXPECT_TRUE(
                sheet->rect().contains(QRect(label->mapTo(sheet.get(), QPoint()), label->size())));
        }
        check(*sheet, scale);
    }
    QApplication::setFont(before);
}

}  // namespace bellwick::test
