#include "toolkit/radio_group.h"

#include "toolkit/dispatch.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : TControl<QGroupBox>(parent), buttons_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
    // Qt emits idClicked also for a click on the item already selected.
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
}

void TRadioGroup::SetItems(const QStringList& items) {
    const auto old = buttons_->buttons();
    for (QAbstractButton* button : old)
        delete button;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        buttons_->addButton(button, i);
        layout()->addWidget(button);
    }
    Select(std::min(itemIndex_, Count() - 1));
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
}
