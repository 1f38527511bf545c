/*
 * Maps Down onto Qt's checked state, which exists only while the group index and AllowAllUp
 * together make the button checkable.
 */
#include "toolkit/speed_button.h"

#include "toolkit/dispatch.h"

TSpeedButton::TSpeedButton(QWidget* parent) : TControl<QToolButton>(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Qt toggles a checkable button before it emits clicked, so Down is already flipped here.
    connect(this, &QAbstractButton::clicked, this,
            [this] { DispatchEvent([this] { emit OnClick(this); }); });
}

void TSpeedButton::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
}

bool TSpeedButton::Down() const {
    return isCheckable() && isChecked();
}

void TSpeedButton::SetDown(bool down) {
    // Ignored on a button that does not toggle, so set GroupIndex and AllowAllUp first.
    if (isCheckable()) setChecked(down);
}

void TSpeedButton::SetGroupIndex(int groupIndex) {
    groupIndex_ = groupIndex;
    UpdateToggling();
}

void TSpeedButton::SetAllowAllUp(bool allowAllUp) {
    allowAllUp_ = allowAllUp;
    UpdateToggling();
}

void TSpeedButton::UpdateToggling() {
    const bool toggles = groupIndex_ != 0 && allowAllUp_;
    // Cleared while the button may still be checkable, since setChecked does nothing afterwards.
    // Going from group 1 to 2 with AllowAllUp on skips this and keeps Down.
    if (!toggles) setChecked(false);
    setCheckable(toggles);
}
