/*
 * Builds the whole sheet in its constructor, as one column from the icon and version through the
 * links and the credit to the Close button. Each link is made by addLink(), which skips one
 * without a label or address and records the others in links_, so that list follows the order of
 * the calls. A click passes the address to the opener given at construction.
 */
#include "ui/sheets/AboutView.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/Symbols.h"
#include "qt/Version.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/LinkButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {
namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* centred(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

QString AboutView::versionText(std::string_view buildVersion) {
    if (buildVersion.empty()) buildVersion = fallbackVersion;
    // The size is passed along because a string_view need not end in a null. "2.3" gives "Version
    // 2.3", and an empty version gives "Version 1.0".
    return QStringLiteral("Version ") +
           QString::fromUtf8(buildVersion.data(), qsizetype(buildVersion.size()));
}

AboutView::AboutView(const ProductInfo& info, UrlOpener openUrl, QWidget* parent)
    : QDialog(parent), openUrl_(std::move(openUrl)) {
    installAccessibleControls();
    setObjectName(QStringLiteral("aboutView"));
    setWindowTitle(QStringLiteral("About Bellwick"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Side margins of 16 leave 248 of the fixed 280 for the contents.
    column->setContentsMargins(16, 28, 16, 20);

    // Made without a parent; column->addLayout() adopts it below.
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    auto* icon = new SymbolView(QIcon(QStringLiteral(":/bellwick.svg")), 80,
                                QStringLiteral("Bellwick"), this);
    header->addWidget(icon, 0, Qt::AlignHCenter);
    header->addWidget(centred(QStringLiteral("Bellwick"), TextStyle::title2(this), this));
    auto* version = centred(versionText(bellwick::version()), TextStyle::subheadline(this), this);
    version->setObjectName(QStringLiteral("version"));
    TextStyle::secondary(version);
    header->addWidget(version);
    column->addLayout(header);
    column->addSpacing(20);
    column->addWidget(divider(this));

    auto* linksColumn = new QVBoxLayout;
    linksColumn->setSpacing(10);
    linksColumn->setContentsMargins(0, 16, 0, 16);
    const QFont subheadline = TextStyle::subheadline(this);
    addLink(linksColumn, "person.fill", info.authorHandle, info.authorUrl, subheadline);
    addLink(linksColumn, "globe", domainOf(info.websiteUrl), info.websiteUrl, subheadline);
    // Without an email the address is empty too, rather than a bare "mailto:", and addLink()
    // leaves the row out.
    addLink(linksColumn, "envelope.fill", info.supportEmail,
            info.supportEmail.empty() ? std::string() : "mailto:" + info.supportEmail, subheadline);
    // addLink() adds one item per link it makes, so a count of zero means none is shown, and the
    // second divider is left out as well.
    if (linksColumn->count() > 0) {
        column->addLayout(linksColumn);
        column->addWidget(divider(this));
    } else {
        // It was never added to the column, so no parent would delete it.
        delete linksColumn;
    }

    auto* credits = new QVBoxLayout;
    credits->setSpacing(6);
    credits->setContentsMargins(0, 14, 0, 14);
    auto* heading = centred(QStringLiteral("Credits"), TextStyle::caption(this), this);
    TextStyle::secondary(heading);
    credits->addWidget(heading);
    addLink(credits, {}, info.voicesCredit, info.voicesUrl, TextStyle::caption(this));
    column->addLayout(credits);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close_, 0, Qt::AlignHCenter);
    // Return closes the sheet, whatever Tab reached first.
    close_->setFocus();
}

LinkButton* AboutView::addLink(QVBoxLayout* column, std::string_view symbol,
                               const std::string& label, const std::string& url,
                               const QFont& font) {
    // Nothing has been created yet, so a skipped link leaves no gap in the column and no entry in
    // links_.
    if (label.empty() || url.empty()) return nullptr;
    auto* link = new LinkButton(QString::fromStdString(label), this);
    link->setFont(font);
    if (!symbol.empty()) {
        link->setIcon(symbolIcon(symbol));
        link->setIconSize(QSize(14, 14));
    }
    const QString address = QString::fromStdString(url);
    link->setToolTip(address);
    link->setAccessibleDescription(address);
    // The lambda keeps its own copy of url, since the caller's string can be a temporary, as the
    // "mailto:" one is.
    connect(link, &LinkButton::clicked, this, [this, url] { openUrl_(url); });
    column->addWidget(link, 0, Qt::AlignHCenter);
    // links_ only refers to the buttons; the sheet is their parent and deletes them.
    links_.push_back(link);
    return link;
}

}  // namespace bellwick
