#pragma once
// TImage: shows a picture at its top-left corner, unscaled; takes no focus.

#include "toolkit/control.h"

#include <QLabel>
#include <QPixmap>

class TImage : public TControl<QLabel> {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent);
    QPixmap Picture() const { return pixmap(); }
    void SetPicture(const QPixmap& picture) { setPixmap(picture); }
};
