#pragma once
// TCGauge: a horizontal progress bar with its whole percentage centred on it. The percentage is
// 100 * (Progress - MinValue) / (MaxValue - MinValue) rounded down (0 when the two are equal).
// MaxValue 0 is ignored; a new maximum lowers a larger Progress to it and repaints at once.
// Progress is held within MinValue..MaxValue and repaints at once whenever the percentage shown
// changes, and not otherwise.

#include "toolkit/control.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TCGauge : public TControl<QWidget> {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(int PercentDone READ PercentDone)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)

public:
    explicit TCGauge(QWidget* parent);
    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t value);
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t value);
    std::int32_t Progress() const { return progress_; }
    void SetProgress(std::int32_t value);
    int PercentDone() const;
    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);
    // How many times the gauge has painted itself; lets tests see that repaints are rationed.
    int PaintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A timed phase repaints the gauge up to a hundred times, and drawing the inverted text was
    // a third of each repaint. So the text, with the bar and background under it, is drawn once per
    // percentage for the gauge's size, font and colours, and afterwards only copied.
    struct TextPatch {
        QRect rect;
        QImage image;
    };
    const TextPatch& TextPatchFor(int percent);
    void ForgetTextPatches();
    // Inside the frame.
    QRect Inner() const;
    // The first column right of the bar at a percentage.
    int BarEnd(int percent) const;
    bool HasTextPatch(int percent) const;
    void PaintBar(QPainter& painter, int percent) const;
    void PaintText(QPainter& painter, int percent) const;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t progress_ = 0;
    QColor foreColor_;
    QColor backColor_;
    int paintCount_ = 0;
    std::array<TextPatch, 101> textPatches_;
    qreal textPatchesPixelRatio_ = 0;
};
