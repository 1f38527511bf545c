#include "toolkit/list_box.h"

#include <QScrollBar>

void TListBoxItems::Add(const QString& line) {
    auto* item = new QListWidgetItem(line, owner_);
    item->setSizeHint(QSize(0, owner_->ItemHeight()));
}

int TListBoxItems::Count() const {
    return owner_->count();
}

QString TListBoxItems::Strings(int index) const {
    return owner_->item(index)->text();
}

QStringList TListBoxItems::ToStringList() const {
    QStringList lines;
    for (int i = 0; i < owner_->count(); ++i)
        lines.append(owner_->item(i)->text());
    return lines;
}

TListBox::TListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    setSortingEnabled(false);
    setUniformItemSizes(true);
    // One scroll step per line: the scroll bar's value is the index of the top line.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
}

int TListBox::TopIndex() const {
    return verticalScrollBar()->value();
}

void TListBox::SetTopIndex(int index) {
    if (index < 0) return;
    // Lines just added are laid out lazily; the scroll range must count them.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(index);
}

void TListBox::SetItemHeight(int heightPx) {
    itemHeightPx_ = heightPx;
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, heightPx));
}
