#pragma once

#include <QGroupBox>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace bellwick {

// One section of a tab's form: a titled group of rows with an optional footer text under it
// in the caption font and the secondary style.
class FormSection final : public QWidget {
  public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout& rows() { return *rows_; }
    QGroupBox& box() { return *box_; }
    // An empty text hides the footer.
    void setFooter(const QString& text);
    QLabel& footer() { return *footer_; }

  private:
    QGroupBox* box_;
    QVBoxLayout* rows_;
    QLabel* footer_;
};

}  // namespace bellwick
