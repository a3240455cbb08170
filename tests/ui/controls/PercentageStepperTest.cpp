#include "ui/controls/PercentageStepper.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "WidgetActions.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

// Every number the stepper can show is whole inside its field, under each style the desktops
// bring and at small and large fonts (the field was once a sliver that cut its number off).
TEST(PercentageStepperTest, ShowsItsWholeNumberUnderEveryStyleAndFontSize) {
    ensureWidgetApplication();
    for (const char* styleName : {"Fusion", "Windows", "Adwaita", "qt6ct-style"}) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style) << styleName << " is installed with the suite";
        for (double points : {8.0, 11.0, 16.0}) {
            for (std::int64_t shown : {1, 9, 20, 88, 99, 150, 123456}) {
                SCOPED_TRACE(std::string(styleName) + " at " + std::to_string(int(points)) +
                             "pt, " + std::to_string(shown));
                QWidget window;
                QFont font = window.font();
                font.setPointSizeF(points);
                window.setFont(font);
                auto* stepper = new PercentageStepper(&window);
                stepper->setStyle(style.get());
                stepper->showPercentage(shown);
                window.show();
                stepper->resize(stepper->sizeHint());
                QApplication::processEvents();
                EXPECT_EQ(stepper->text(), QString::number(shown) + "%");
                EXPECT_EQ(stepper->font().pointSizeF(), points);
                const QLineEdit& field = *stepper->findChild<QLineEdit*>();
                // QLineEdit keeps 2 pixels of margin on each side of its text.
                const int room = field.contentsRect().width() - 4;
                EXPECT_GE(room, field.fontMetrics().horizontalAdvance(stepper->text()))
                    << "field " << field.width() << " of " << stepper->width();
                EXPECT_GE(stepper->width(), stepper->height()) << "not a sliver";
            }
        }
    }
}

// A hand-edited percentage is shown as it is; the user's first step, or a number typed over it,
// starts from the nearest end of 1 % to 99 % and is told, also when it is the number held.
TEST(PercentageStepperTest, AValueFromOutsideTheRangeGivesWayToTheFirstStepOrEdit) {
    ensureWidgetApplication();
    struct Case {
        const char* name;
        std::int64_t stored;
        std::function<void(PercentageStepper&)> act;
        int told;  // -1: nothing told
    };
    auto type = [](const char* text) {
        return [text](PercentageStepper& s) {
            s.setFocus();
            s.selectAll();
            QTest::keyClicks(&s, QString::fromLatin1(text));
            QTest::keyClick(&s, Qt::Key_Return);
        };
    };
    const Case cases[] = {
        {"down from 150", 150, [](PercentageStepper& s) { s.stepBy(-1); }, 98},
        {"up from 150", 150, [](PercentageStepper& s) { s.stepBy(1); }, 99},
        {"up from 0", 0, [](PercentageStepper& s) { s.stepBy(1); }, 2},
        {"down from 0", 0, [](PercentageStepper& s) { s.stepBy(-1); }, 1},
        {"99 typed over 150", 150, type("99"), 99},
        {"35 typed over 150", 150, type("35"), 35},
        {"35 typed over 20", 20, type("35"), 35},
        {"20 typed over 20", 20, type("20"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* stepper = new PercentageStepper(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        stepper->showPercentage(c.stored);
        EXPECT_EQ(stepper->text(), QString::number(c.stored) + "%");
        QSignalSpy told(stepper, &QSpinBox::valueChanged);
        c.act(*stepper);
        if (c.told < 0) {
            EXPECT_EQ(told.count(), 0);
            continue;
        }
        ASSERT_EQ(told.count(), 1);
        EXPECT_EQ(told.front().front().toInt(), c.told);
        EXPECT_EQ(stepper->text(), QString::number(c.told) + "%");
    }
    // Typing does not tell at every digit: "3" on the way to "35" is never a threshold.
    QWidget window;
    auto* stepper = new PercentageStepper(&window);
    window.show();
    stepper->showPercentage(20);
    QSignalSpy told(stepper, &QSpinBox::valueChanged);
    stepper->setFocus();
    stepper->selectAll();
    QTest::keyClicks(stepper, QStringLiteral("35"));
    EXPECT_EQ(told.count(), 0);
}

}  // namespace
}  // namespace bellwick::test
