#pragma once
// TLabel: static text; OnClick on a left click on it. With AutoSize (the default) it takes the
// size of its text whenever the text or the font changes, so a stored width never clips it: a
// right-aligned label keeps its right edge and grows to the left, any other its left edge.

#include "toolkit/control.h"
#include "toolkit/tobject.h"

#include <QLabel>

class TLabel : public TControl<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TLabel(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void SetAlignment(Qt::Alignment alignment);

signals:
    void OnClick(TObject* sender);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void AdjustBounds();
    bool pressed_ = false;
    bool autoSize_ = true;
};
