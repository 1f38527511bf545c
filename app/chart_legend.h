#pragma once
// The legend of the Speed over time window: one entry per series the chart names, each with a
// stroke of its pen, in a list beside the chart that scrolls when the entries outnumber its
// lines. The chart's own legend cuts entries it has no room for; this one leaves none out, and
// the saved picture draws them all in as many columns as they need.

#include <QListWidget>
#include <QPen>
#include <QString>
#include <vector>

class QChart;
class QImage;

struct LegendEntry {
    QString name;
    QPen pen;
};

// The entries of the chart's series in their order; a series without a name (a mark that belongs
// to a named one) has none.
std::vector<LegendEntry> LegendEntries(const QChart& chart);

// The picture of a chart with every legend entry drawn to its right.
QImage PictureWithLegend(const QImage& chart, const std::vector<LegendEntry>& entries,
                         const QFont& font);

class TChartLegend : public QListWidget {
    Q_OBJECT

public:
    explicit TChartLegend(QWidget* parent);

    // Shows the chart's entries as they are now.
    void Follow(const QChart& chart);
    const std::vector<LegendEntry>& Entries() const { return entries_; }

    QSize sizeHint() const override;

private:
    std::vector<LegendEntry> entries_;
};
