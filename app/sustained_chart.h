#pragma once
// A sustained write in the Speed over time window: its MB/s against the GB written (where a
// cache runs out is a matter of bytes, not seconds), each plateau's speed drawn across its
// stretch, and each fall marked where it happened.

#include "engine/run_record.h"

#include <QPointF>
#include <QString>
#include <vector>

class QChart;
class QValueAxis;

// "Plateau 482 MB/s" for the plateau's line, "Fall to 482 MB/s after 42.1 GB" for the mark.
QString PlateauName(const CurvePlateau& plateau);
QString FallName(const CurveFall& fall);

// The largest GB and MB/s the series reach.
struct ChartExtent {
    double gb = 0;
    double mbPerSecond = 0;
};

// Adds the record's curve, its plateaus and its falls to the chart on the given axes; the curve
// is named prefix + "Sustained write". A record of another kind adds nothing.
ChartExtent AddSustainedSeries(QChart& chart, QValueAxis& written, QValueAxis& speed,
                               const RunRecord& record, const QString& prefix);
