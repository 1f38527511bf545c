/*
 * Builds the group box by passing its parent on to TControl.
 */
#include "toolkit/group_box.h"

TGroupBox::TGroupBox(QWidget* parent) : TControl<QGroupBox>(parent) {}
