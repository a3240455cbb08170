/*
 * Checks that afterPendingPaint() runs its work only after a repaint already asked for, and not at
 * all once its context object is gone. A journal of strings records the order in which painting, a
 * queued call and the work happen.
 */
#include "ui/controls/AfterPaint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

class PaintRecorder final : public QWidget {
  public:
    explicit PaintRecorder(std::vector<std::string>& journal) : journal_(journal) {}

  protected:
    void paintEvent(QPaintEvent*) override { journal_.push_back("painted"); }

  private:
    std::vector<std::string>& journal_;
};

TEST(AfterPaintTest, WorkWaitsForTheRepaintAskedBeforeItAndIsDroppedWithItsContext) {
    ensureWidgetApplication();
    std::vector<std::string> journal;
    PaintRecorder window(journal);
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    // Showing the window painted it once already; only what follows counts.
    journal.clear();

    window.update();
    afterPendingPaint(&window, [&] { journal.push_back("work"); });
    // Queued at once, but behind the repaint.
    QMetaObject::invokeMethod(
        &window, [&] { journal.push_back("queued call"); }, Qt::QueuedConnection);
    EXPECT_TRUE(journal.empty()) << "nothing runs within the call";
    QApplication::processEvents();
    EXPECT_EQ(journal, (std::vector<std::string>{"queued call", "painted", "work"}));

    journal.clear();
    // The context dies before the event loop gets to run, so the work must be dropped with it.
    auto context = std::make_unique<QObject>();
    afterPendingPaint(context.get(), [&] { journal.push_back("work"); });
    context.reset();
    QApplication::processEvents();
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace bellwick::test
