#pragma once

#include <QDialog>
#include <string_view>
#include <vector>

#include "qt/UiServices.h"
#include "ui/ProductInfo.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bellwick {

class LinkButton;

// "About Bellwick": a window-modal sheet with the icon, name and version, the maker's links and
// the credits. Return and Esc both close it.
class AboutView final : public QDialog {
    Q_OBJECT
  public:
    static constexpr std::string_view fallbackVersion = "1.0";

    // The links go through `openUrl`.
    AboutView(const ProductInfo& info, UrlOpener openUrl, QWidget* parent);

    // "Version " with the build's version, or the fallback when the build has none.
    static QString versionText(std::string_view buildVersion);

    QPushButton& closeButton() { return *close_; }
    // The links shown, top to bottom (those the build has an address for), then the credit.
    const std::vector<LinkButton*>& links() const { return links_; }

  private:
    LinkButton* addLink(QVBoxLayout* column, std::string_view symbol, const std::string& label,
                        const std::string& url, const QFont& font);

    UrlOpener openUrl_;
    QPushButton* close_ = nullptr;
    std::vector<LinkButton*> links_;
};

}  // namespace bellwick
