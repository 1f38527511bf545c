#include "toolkit/gauge.h"

#include "toolkit/colors.h"

#include <QEvent>
#include <QFontMetrics>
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
    // Painting is the slow part of a run; only a new whole percentage is worth it, and only
    // where the two percentages look different: the bar's end and the text.
    const int shownNow = PercentDone();
    if (shownNow == shownBefore) return;
    const QRect inner = Inner();
    const int from = std::min(BarEnd(shownBefore), BarEnd(shownNow));
    const int to = std::max(BarEnd(shownBefore), BarEnd(shownNow));
    QRect changed(from, inner.y(), to - from, inner.height());
    if (HasTextPatch(shownNow)) changed |= TextPatchFor(shownNow).rect;
    if (HasTextPatch(shownBefore)) changed |= TextPatchFor(shownBefore).rect;
    repaint(changed);
}

int TCGauge::PercentDone() const {
    const std::int64_t range = std::int64_t{maxValue_} - minValue_;
    if (range == 0) return 0;
    return static_cast<int>((std::int64_t{progress_} - minValue_) * 100 / range);
}

void TCGauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    ForgetTextPatches();
    update();
}

void TCGauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    ForgetTextPatches();
    update();
}

void TCGauge::resizeEvent(QResizeEvent* event) {
    ForgetTextPatches();
    TControl<QWidget>::resizeEvent(event);
}

void TCGauge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) ForgetTextPatches();
    TControl<QWidget>::changeEvent(event);
}

void TCGauge::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    // The frame as a fill that the bar then covers inside: stroking it with a pen cost as much
    // as all the rest of a repaint.
    painter.fillRect(rect(), clWindowFrame());
    const int percent = PercentDone();
    PaintBar(painter, percent);
    if (!HasTextPatch(percent)) {
        PaintText(painter, percent);
        return;
    }
    const TextPatch& patch = TextPatchFor(percent);
    painter.drawImage(patch.rect.topLeft(), patch.image);
}

QRect TCGauge::Inner() const {
    return rect().adjusted(1, 1, -1, -1);
}

int TCGauge::BarEnd(int percent) const {
    const QRect inner = Inner();
    return inner.x() + static_cast<int>(std::int64_t{inner.width()} * percent / 100);
}

bool TCGauge::HasTextPatch(int percent) const {
    return percent >= 0 && percent < static_cast<int>(textPatches_.size());
}

void TCGauge::PaintBar(QPainter& painter, int percent) const {
    const QRect inner = Inner();
    painter.fillRect(inner, backColor_);
    painter.fillRect(QRect(inner.topLeft(), QPoint(BarEnd(percent) - 1, inner.bottom())),
                     foreColor_);
}

void TCGauge::PaintText(QPainter& painter, int percent) const {
    // White drawn as the difference inverts whatever lies under each pixel of the text.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(Inner(), Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
}

const TCGauge::TextPatch& TCGauge::TextPatchFor(int percent) {
    const qreal pixelRatio = devicePixelRatioF();
    if (pixelRatio != textPatchesPixelRatio_) {
        ForgetTextPatches();
        textPatchesPixelRatio_ = pixelRatio;
    }
    TextPatch& patch = textPatches_[static_cast<std::size_t>(percent)];
    if (!patch.image.isNull()) return patch;

    // The text's box with room for glyphs that reach past it, within the frame.
    const QRect inner = Inner();
    const QRect textBox = QFontMetrics(font()).boundingRect(inner, Qt::AlignCenter,
                                                            QStringLiteral("%1%").arg(percent));
    patch.rect = textBox.adjusted(-2, -2, 2, 2) & inner;
    patch.image = QImage(patch.rect.size() * pixelRatio, QImage::Format_RGB32);
    patch.image.setDevicePixelRatio(pixelRatio);
    // Drawn as the whole gauge would be, then cut to the patch: the same pixels either way.
    QPainter painter(&patch.image);
    painter.translate(-patch.rect.topLeft());
    PaintBar(painter, percent);
    PaintText(painter, percent);
    return patch;
}

void TCGauge::ForgetTextPatches() {
    for (TextPatch& patch : textPatches_)
        patch = TextPatch();
}
