#pragma once
// TRadioGroup: a group box of radio items. A click on an item that is not selected selects it and
// fires OnClick; a click on the selected item fires nothing. Writing ItemIndex to a different
// value selects that item and fires OnClick before the write returns (nested). Values below -1
// count as -1, values past the last item as the last item. SetItems/InitItemIndex load the
// description and fire nothing.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QGroupBox>
#include <QRect>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public TControl<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TRadioGroup(QWidget* parent);
    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
    void SetItems(const QStringList& items);
    int Count() const;
    QRadioButton* Item(int index) const;
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The value the window is loaded with: selects without an event.
    void InitItemIndex(int index);

    // Where item index of count lies: a full-width row of the client area, the rows spread evenly.
    static QRect ItemRect(int index, int count, const QRect& clientArea);

signals:
    void OnClick(TObject* sender);

protected:
    bool event(QEvent* e) override;

private:
    void ArrangeItems();
    void ItemClicked(int index);
    void Select(int index);
    QButtonGroup* buttons_;
    int itemIndex_ = -1;
};
