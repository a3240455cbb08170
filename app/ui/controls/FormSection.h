#pragma once

#include <QGroupBox>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace bellwick {

class DisclosureButton;

// One section of a tab's form: a titled group of rows with an optional footer text under it
// in the caption font and the secondary style. A collapsible one folds to its title, so a long
// page can be kept short.
class FormSection : public QWidget {
    Q_OBJECT

  public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout& rows() { return *rows_; }
    QGroupBox& box() { return *box_; }
    // An empty text hides the footer.
    void setFooter(const QString& text);
    QLabel& footer() { return *footer_; }

    // The title becomes a button that folds and unfolds the rows.
    void setCollapsible(bool collapsible);
    DisclosureButton* disclosure() const { return disclosure_; }
    bool isCollapsed() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void placeDisclosure();
    void showFooter();

    QGroupBox* box_;
    QWidget* content_;
    QVBoxLayout* rows_;
    QLabel* footer_;
    DisclosureButton* disclosure_ = nullptr;
    QMargins boxMargins_;
};

}  // namespace bellwick
