#include "toolkit/gauge.h"

#include "toolkit/colors.h"

#include <QPainter>
#include <algorithm>

TCGauge::TCGauge(QWidget* parent)
    : TControl<QWidget>(parent), foreColor_(Qt::black), backColor_(Qt::white) {
    // paintEvent covers every pixel, so a repaint inside a timed phase need not first paint the
    // group box under the gauge.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCGauge::SetMinValue(std::int32_t value) {
    if (value == minValue_) return;
    minValue_ = value;
    if (progress_ < value) progress_ = value;
    repaint();
}

void TCGauge::SetMaxValue(std::int32_t value) {
    if (value == 0 || value == maxValue_) return;
    maxValue_ = value;
    if (progress_ > value) progress_ = value;
    repaint();
}

void TCGauge::SetProgress(std::int32_t value) {
    value = std::max(minValue_, std::min(value, maxValue_));
    if (value == progress_) return;
    const int shownBefore = PercentDone();
    progress_ = value;
    // Painting is the slow part of a run; only a new whole percentage is worth it.
    if (PercentDone() != shownBefore) repaint();
}

int TCGauge::PercentDone() const {
    const std::int64_t range = std::int64_t{maxValue_} - minValue_;
    if (range == 0) return 0;
    return static_cast<int>((std::int64_t{progress_} - minValue_) * 100 / range);
}

void TCGauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void TCGauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void TCGauge::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    painter.setPen(clWindowFrame());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int percent = PercentDone();
    const int filled = static_cast<int>(std::int64_t{inner.width()} * percent / 100);
    painter.fillRect(inner, backColor_);
    painter.fillRect(QRect(inner.topLeft(), QSize(filled, inner.height())), foreColor_);

    // White drawn as the difference inverts whatever lies under each pixel of the text.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    if (const QStaticText* text = PercentText(percent)) {
        const QSizeF size = text->size();
        painter.drawStaticText(QPointF(inner.x() + (inner.width() - size.width()) / 2,
                                       inner.y() + (inner.height() - size.height()) / 2),
                               *text);
    } else {
        painter.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
    }
}

const QStaticText* TCGauge::PercentText(int percent) {
    if (percent < 0 || percent >= static_cast<int>(percentTexts_.size())) return nullptr;
    if (!percentTextsReady_ || percentTextsFont_ != font()) {
        percentTextsFont_ = font();
        for (std::size_t i = 0; i < percentTexts_.size(); ++i) {
            QStaticText& text = percentTexts_[i];
            text.setTextFormat(Qt::PlainText);
            text.setText(QStringLiteral("%1%").arg(i));
            text.prepare(QTransform(), percentTextsFont_);
        }
        percentTextsReady_ = true;
    }
    return &percentTexts_[static_cast<std::size_t>(percent)];
}
