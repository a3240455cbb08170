/*
 * Runs a WrappingLabel and a plain QLabel through the same list of changes and compares their
 * heights for several widths after each one. The plain label computes the expected answer, so no
 * pixel height is written down and the test holds for whatever font the machine has.
 */
#include "ui/controls/WrappingLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <functional>

#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

// The remembered heights never go stale: after each change, at each width, the label answers
// as a plain word-wrapped QLabel in the same state does.
TEST(WrappingLabelTest, AnswersAsAPlainLabelThroughEveryChange) {
    ensureWidgetApplication();
    const QString sentence = QStringLiteral(
        "Turning this on adds two hooks to the agent's settings file (backed up first). Turning "
        "it off removes them cleanly.");
    // The entries run in order and build on each other: the margin, for example, is added on top
    // of the larger font and is still there when wrapping goes off.
    const struct {
        const char* change;
        std::function<void(QLabel&)> apply;
    } changes[] = {
        {"nothing", [](QLabel&) {}},
        {"a longer text", [&](QLabel& l) { l.setText(sentence + QLatin1Char(' ') + sentence); }},
        {"a shorter text", [](QLabel& l) { l.setText(QStringLiteral("Short.")); }},
        {"the first text again", [&](QLabel& l) { l.setText(sentence); }},
        {"a larger font",
         [](QLabel& l) {
             QFont f = l.font();
             f.setPointSizeF(f.pointSizeF() * 1.6);
             l.setFont(f);
         }},
        {"a margin", [](QLabel& l) { l.setMargin(9); }},
        {"an indent", [](QLabel& l) { l.setIndent(30); }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(8, 4, 8, 4); }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
        {"wrapping again", [](QLabel& l) { l.setWordWrap(true); }},
    };
    WrappingLabel label(sentence);
    QLabel plain(sentence);
    // Only the plain label is told to wrap; the other must do so from construction, which the
    // "nothing" entry checks.
    plain.setWordWrap(true);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.apply(label);
        // Both labels must get every change, or their states drift apart and later comparisons
        // mean nothing.
        c.apply(plain);
        // Each width twice, the second answer from memory.
        for (int pass = 0; pass < 2; ++pass)
            for (int width : {60, 140, 300, 900, 140})
                EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
    }
}

}  // namespace
}  // namespace bellwick::test
