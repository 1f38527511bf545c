#pragma once
// TListBox: a list of lines, unsorted. TopIndex scrolls a line to the top of the view; a negative
// index changes nothing.

#include "toolkit/control.h"

#include <QListWidget>

class TListBox;

// The lines of a list box, as the program reaches them (Items.Add, Items.Count).
class TListBoxItems {
public:
    explicit TListBoxItems(TListBox* owner) : owner_(owner) {}
    void Add(const QString& line);
    int Count() const;
    QString Strings(int index) const;
    QStringList ToStringList() const;

private:
    TListBox* owner_;
};

class TListBox : public TControl<QListWidget> {
    Q_OBJECT
    Q_PROPERTY(int TopIndex READ TopIndex WRITE SetTopIndex)
    Q_PROPERTY(int Count READ ItemCount)
    Q_PROPERTY(QStringList Lines READ Lines)

public:
    explicit TListBox(QWidget* parent);
    TListBoxItems Items{this};
    void Clear() { clear(); }
    int TopIndex() const;
    void SetTopIndex(int index);
    void SetItemHeight(int heightPx);
    int ItemHeight() const { return itemHeightPx_; }
    int ItemCount() const { return count(); }
    QStringList Lines() const { return Items.ToStringList(); }

private:
    int itemHeightPx_ = 13;
};
