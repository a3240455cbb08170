#include "ui/SettingsView.h"

#include "UiFixture.h"

namespace bellwick::test {
namespace {

class SettingsViewTest : public UiFixture {};

TEST_F(SettingsViewTest, SevenTabsInOrderOnTheAppsServices) {
    build();
    SettingsView view(services());
    QStringList labels;
    for (int i = 0; i < view.tabs().count(); ++i) labels << view.tabs().tabText(i);
    EXPECT_EQ(labels,
              (QStringList{"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"}));
}

}  // namespace
}  // namespace bellwick::test
