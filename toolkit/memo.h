#pragma once
// TMemo: multi-line text, one string per line, wrapped at the control's width.

#include "toolkit/control.h"

#include <QStringList>
#include <QTextEdit>

class TMemo : public TControl<QTextEdit> {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Applies to every line, present and future.
    void SetAlignment(Qt::Alignment alignment);
    void SetBorder(bool border) { setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame); }
    // Background in every state, enabled or not.
    void SetColor(const QColor& color);

private:
    void AlignAll();
    Qt::Alignment alignment_ = Qt::AlignLeft;
};
