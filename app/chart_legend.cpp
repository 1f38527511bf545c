/*
 * Turns a chart's named series into legend entries and shows them in two ways. LegendEntries reads
 * names and pens from the chart; TChartLegend::Follow keeps them in entries_ and lists them on
 * screen, while PictureWithLegend draws such a list beside an image of the chart. Both draw their
 * samples with Stroke, so a curve looks the same in the window and in the saved picture.
 */
#include "app/chart_legend.h"

#include <QChart>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScatterSeries>
#include <QScrollBar>
#include <QXYSeries>
#include <algorithm>

namespace {

constexpr int kStrokeWidth = 28;
constexpr int kStrokeHeight = 12;
constexpr int kGap = 6;

// A stroke of the series' pen, drawn crisp so that its colour is the series' own.
QPixmap Stroke(const QPen& pen) {
    QPixmap stroke(kStrokeWidth, kStrokeHeight);
    stroke.fill(Qt::transparent);
    QPainter painter(&stroke);
    QPen drawn = pen;
    // A hairline of width 0 or 1 becomes 2 so that its colour can be seen, and a pen of 10 becomes
    // 4 so that it stays within the 12 pixel stroke.
    drawn.setWidthF(std::clamp(pen.widthF(), 2.0, 4.0));
    drawn.setCapStyle(Qt::FlatCap);
    painter.setPen(drawn);
    painter.drawLine(QPointF(1, kStrokeHeight / 2.0),
                     QPointF(kStrokeWidth - 1, kStrokeHeight / 2.0));
    return stroke;
}

} // namespace

std::vector<LegendEntry> LegendEntries(const QChart& chart) {
    std::vector<LegendEntry> entries;
    for (QAbstractSeries* series : chart.series()) {
        if (series->name().isEmpty()) continue;
        QPen pen;
        // The scatter test must come first: QScatterSeries is itself a QXYSeries, and its pen
        // draws the outline of the markers, not their fill. A series of neither kind keeps the
        // default pen.
        if (auto* scatter = qobject_cast<QScatterSeries*>(series))
            pen = QPen(scatter->color(), 2.0);
        else if (auto* line = qobject_cast<QXYSeries*>(series))
            pen = line->pen();
        entries.push_back({series->name(), pen});
    }
    return entries;
}

QImage PictureWithLegend(const QImage& chart, const std::vector<LegendEntry>& entries,
                         const QFont& font) {
    const QFontMetrics metrics(font);
    const int lineHeight = std::max(metrics.height(), kStrokeHeight) + 4;
    int textWidth = 0;
    for (const LegendEntry& entry : entries)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(entry.name));
    const int columnWidth = kStrokeWidth + kGap + textWidth + 2 * kGap;
    // As many lines a column as the chart is high, and as many columns as the entries need.
    const int lines = std::max(1, (chart.height() - 2 * kGap) / lineHeight);
    const int columns =
        entries.empty() ? 0 : (static_cast<int>(entries.size()) + lines - 1) / lines;

    QImage picture(chart.width() + columns * columnWidth, chart.height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, chart);
    painter.setFont(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int column = static_cast<int>(i) / lines;
        const int line = static_cast<int>(i) % lines;
        const int x = chart.width() + column * columnWidth + kGap;
        const int y = kGap + line * lineHeight;
        painter.drawPixmap(x, y + (lineHeight - kStrokeHeight) / 2, Stroke(entries[i].pen));
        painter.setPen(Qt::black);
        // The text starts 6 + 28 + 6 = 40 pixels into its column and is textWidth + 6 wide, which
        // ends exactly at columnWidth.
        painter.drawText(QRect(x + kStrokeWidth + kGap, y, textWidth + kGap, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, entries[i].name);
    }
    return picture;
}

TChartLegend::TChartLegend(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("cLegend"));
    setAccessibleName(QStringLiteral("Legend"));
    setToolTip(QStringLiteral("What each curve is; scrolls when there are more than fit"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setIconSize(QSize(kStrokeWidth, kStrokeHeight));
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void TChartLegend::Follow(const QChart& chart) {
    // Stored before updateGeometry, which makes the layout ask sizeHint again, and sizeHint
    // measures entries_.
    entries_ = LegendEntries(chart);
    clear();
    for (const LegendEntry& entry : entries_) {
        auto* item = new QListWidgetItem(QIcon(Stroke(entry.pen)), entry.name, this);
        item->setToolTip(entry.name);
    }
    updateGeometry();
}

QSize TChartLegend::sizeHint() const {
    // Wide enough for the longest entry and a scroll bar, so that no name is cut.
    int widest = 0;
    for (const LegendEntry& entry : entries_)
        widest = std::max(widest, fontMetrics().horizontalAdvance(entry.name));
    // The scroll bar's width is counted even while it is hidden, so its appearance does not cover
    // a name.
    const int width = iconSize().width() + widest + 4 * kGap +
                      verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, QListWidget::sizeHint().height()};
}
