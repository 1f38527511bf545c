/*
 * Configures the underlying QLabel, whose default alignment would centre the picture vertically.
 */
#include "toolkit/image.h"

TImage::TImage(QWidget* parent) : TControl<QLabel>(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}
