#include "toolkit/radio_button.h"

#include "toolkit/dispatch.h"
#include "toolkit/radio_tab_stop.h"

TRadioButton::TRadioButton(QWidget* parent) : TControl<QRadioButton>(parent) {
    // Qt unchecks the siblings before it reports this one checked; writes in code say so
    // themselves, so only the user's checks go through here.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        UpdateRadioTabStops(parentWidget());
        if (checked && !loading_) DispatchEvent([this] { emit OnClick(this); });
    });
    UpdateRadioTabStops(parentWidget());
}

void TRadioButton::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    InitChecked(checked);
    if (checked) emit OnClick(this);
}

void TRadioButton::InitChecked(bool checked) {
    loading_ = true;
    // Qt refuses to uncheck the checked button of an exclusive set.
    const bool exclusive = autoExclusive();
    if (!checked) setAutoExclusive(false);
    setChecked(checked);
    setAutoExclusive(exclusive);
    loading_ = false;
    // Counted again now that it belongs to its set once more.
    UpdateRadioTabStops(parentWidget());
}
