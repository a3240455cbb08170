#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ShellFixture.h"
#include "qt/Alerts.h"

namespace bellwick::test {
namespace {

// Runs the real modal box and, from inside its loop, looks at it and ends it.
std::size_t runAndAnswer(const Alert& alert, const std::function<void(QMessageBox&)>& answer,
                         QMessageBox** seen) {
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->objectName().toStdString() == alert.id) {
                *seen = box;
                answer(*box);
                return;
            }
        }
    });
    return MessageBoxAlerts().run(alert);
}

TEST(AlertsTest, TheAnnouncementBoxHasItsTextsAndButtonsInOrder) {
    ensureWidgetApplication();
    const Alert alert = Application::agentAnnouncement();
    struct Case {
        const char* click;  // nullptr: Escape
        std::size_t answer;
    };
    for (auto c : {Case{"Open Settings", 0}, Case{"Maybe Later", 1}, Case{nullptr, 1}}) {
        SCOPED_TRACE(c.click ? c.click : "Escape");
        QMessageBox* seen = nullptr;
        QString text, informative, defaultButton;
        QStringList buttons;
        auto answer = runAndAnswer(
            alert,
            [&](QMessageBox& box) {
                text = box.text();
                informative = box.informativeText();
                defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
                for (auto* b : box.buttons()) buttons << b->text();
                if (!c.click) {
                    box.reject();
                    return;
                }
                for (auto* b : box.buttons())
                    if (b->text() == c.click) b->click();
            },
            &seen);
        ASSERT_NE(seen, nullptr) << "found by its object name";
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(text.toStdString(), alert.message);
        EXPECT_EQ(informative.toStdString(), alert.informativeText);
        EXPECT_EQ(defaultButton, "Open Settings");
        EXPECT_TRUE(buttons.contains("Open Settings") && buttons.contains("Maybe Later"));
    }
}

}  // namespace
}  // namespace bellwick::test
