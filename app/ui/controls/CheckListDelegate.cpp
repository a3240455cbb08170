#include "ui/controls/CheckListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace bellwick {

QSize CheckListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Room between the boxes of neighbouring rows.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
}

void CheckListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) return;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    if (box.isEmpty()) return;
    // Half way from the background to the text: clearly there, still lighter than the check.
    const QColor text = opt.palette.color(QPalette::Text);
    const QColor base = opt.palette.color(QPalette::Base);
    const QColor edge((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                      (text.blue() + base.blue()) / 2);
    painter->save();
    // On the pixels of the style's own square edge, so the two never show side by side.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(0.5, 0.5);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace bellwick
