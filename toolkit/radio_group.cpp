#include "toolkit/radio_group.h"

#include "toolkit/dispatch.h"
#include "toolkit/radio_tab_stop.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <algorithm>

namespace {

// An item answers a press anywhere in its row, not only on its circle and caption.
class GroupItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

TRadioGroup::TRadioGroup(QWidget* parent)
    : TControl<QGroupBox>(parent), buttons_(new QButtonGroup(this)) {
    // Qt emits idClicked also for a click on the item already selected.
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
}

void TRadioGroup::SetItems(const QStringList& items) {
    const auto old = buttons_->buttons();
    for (QAbstractButton* button : old)
        delete button;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new GroupItem(items.at(i), this);
        buttons_->addButton(button, i);
        button->show();
    }
    ArrangeItems();
    Select(std::min(itemIndex_, Count() - 1));
}

QRect TRadioGroup::ItemRect(int index, int count, const QRect& clientArea) {
    // Row i spans from i/count to (i+1)/count of the height, so the rows differ by a pixel at
    // most and every pixel row of the client area belongs to exactly one item.
    const int top = clientArea.top() + clientArea.height() * index / count;
    const int bottom = clientArea.top() + clientArea.height() * (index + 1) / count;
    return QRect(clientArea.left(), top, clientArea.width(), bottom - top);
}

void TRadioGroup::ArrangeItems() {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        Item(i)->setGeometry(ItemRect(i, count, contentsRect()));
}

bool TRadioGroup::event(QEvent* e) {
    const bool handled = TControl<QGroupBox>::event(e);
    // The client area moves with the size, and with the caption's font through the margins.
    if (e->type() == QEvent::Resize || e->type() == QEvent::ContentsRectChange) ArrangeItems();
    return handled;
}

int TRadioGroup::Count() const {
    return static_cast<int>(buttons_->buttons().size());
}

QRadioButton* TRadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}

void TRadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, Count() - 1);
    if (index == itemIndex_) return;
    Select(index);
    emit OnClick(this);
}

void TRadioGroup::InitItemIndex(int index) {
    Select(std::clamp(index, -1, Count() - 1));
}

void TRadioGroup::ItemClicked(int index) {
    if (index == itemIndex_) return;
    itemIndex_ = index;
    UpdateRadioTabStops(buttons_->buttons());
    DispatchEvent([this] { emit OnClick(this); });
}

void TRadioGroup::Select(int index) {
    itemIndex_ = index;
    if (index >= 0) {
        Item(index)->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group keeps its checked button; lift that for the clearing write.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
    UpdateRadioTabStops(buttons_->buttons());
}
