/*
 * Drives the about sheet through a recording opener: a click on a link appends its address to a
 * list instead of leaving the process, so labels and addresses are compared as plain strings.
 * Product details are filled in by hand where the exact links matter, and come from the build
 * where its version or the closing of the sheet is checked. The fixture makes the application
 * first, since Qt allows no widget without one.
 */
#include "ui/sheets/AboutView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <QPushButton>
#include "support/ui/WidgetApplication.h"
#include "ui/controls/LinkButton.h"

namespace bellwick::test {
namespace {

class AboutViewTest : public ::testing::Test {
  protected:
    AboutViewTest() { ensureWidgetApplication(); }
    QStringList linkTexts(const AboutView& view) {
        QStringList out;
        for (auto* link : view.links()) out << link->text();
        return out;
    }
    std::vector<std::string> opened;
    // Captures the fixture, so a view holding this opener must not outlive it; the views here are
    // locals of the test bodies.
    UrlOpener opener = [this](const std::string& url) { opened.push_back(url); };
};

TEST_F(AboutViewTest, VersionOfTheBuildWithTheFallback) {
    EXPECT_EQ(AboutView::versionText("0.1.0"), "Version 0.1.0");
    EXPECT_EQ(AboutView::versionText(""), "Version 1.0");
    AboutView view(ProductInfo::ofThisBuild(), opener, nullptr);
    auto* version = view.findChild<QLabel*>("version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), QStringLiteral("Version " BELLWICK_VERSION));
}

TEST_F(AboutViewTest, LinksOfTheBuildAndTheVoicesCredit) {
    ProductInfo info;
    info.authorHandle = "@someone";
    info.authorUrl = "https://people.example/someone";
    info.websiteUrl = "https://www.product.example/home";
    info.supportEmail = "help@product.example";
    AboutView view(info, opener, nullptr);
    EXPECT_EQ(linkTexts(view), (QStringList{"@someone", "product.example", "help@product.example",
                                            "Voices made with Flite, Festival and eSpeak NG"}));
    for (auto* link : view.links()) link->click();
    EXPECT_EQ(opened,
              (std::vector<std::string>{
                  "https://people.example/someone", "https://www.product.example/home",
                  "mailto:help@product.example", "https://github.com/espeak-ng/espeak-ng"}));
}

TEST_F(AboutViewTest, AnAddressTheBuildLacksHidesItsLink) {
    ProductInfo info;
    info.websiteUrl = "https://product.example";
    AboutView view(info, opener, nullptr);
    EXPECT_EQ(linkTexts(view),
              (QStringList{"product.example", "Voices made with Flite, Festival and eSpeak NG"}));
}

TEST_F(AboutViewTest, ReturnClosesTheSheetEvenWhenALinkCameFirst) {
    AboutView view(ProductInfo::ofThisBuild(), opener, nullptr);
    view.open();
    QApplication::processEvents();
    EXPECT_TRUE(view.closeButton().isDefault());
    // Sent to the dialog itself, not to a focused child: QDialog answers Return by clicking its
    // default button.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_TRUE(opened.empty()) << "no link opened";
}

}  // namespace
}  // namespace bellwick::test
