#pragma once

#include <QStyledItemDelegate>

namespace bellwick {

// Items of a list with check boxes. Styles fill an item's box with the Base colour and edge it
// with a shade of the window colour; inside a list (itself on Base) that leaves an unchecked box
// invisible in many dark themes. The box gets an edge in the text colour, readable on any theme.
class CheckListDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace bellwick
