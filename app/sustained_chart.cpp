/*
 * Turns the record of a sustained write into chart series: the measured curve, then a dashed black
 * line for each plateau and a red drop with a dot for each fall. The curve comes from the samples
 * through WrittenSpeedPoints, while plateaus and falls come from the reading stored in the record,
 * so nothing is analysed here. Byte positions go through Gigabytes, which puts them on the curve's
 * own scale.
 */
#include "app/sustained_chart.h"

#include "app/speed_chart.h"
#include "app/speed_points.h"
#include "engine/byte_units.h"
#include "engine/curve_reading.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

QString PlateauName(const CurvePlateau& plateau) {
    return QStringLiteral("Plateau %1")
        .arg(QString::fromStdString(CurveSpeedText(plateau.mbPerSecond)));
}

QString FallName(const CurveFall& fall) {
    return QStringLiteral("Fall to %1 after %2")
        .arg(QString::fromStdString(CurveSpeedText(fall.toMBPerSecond)),
             QString::fromStdString(CurveAmountText(fall.atBytes)));
}

ChartExtent AddSustainedSeries(QChart& chart, QValueAxis& written, QValueAxis& speed,
                               const RunRecord& record, const QString& prefix) {
    ChartExtent extent;
    if (!record.sustained || record.runs.empty() || record.runs[0].phases.empty()) return extent;
    // The series joins the chart, which then owns it, before its axes: Qt attaches an axis only to
    // a series already in a chart that holds the axis too, so the caller has to add both axes
    // first.
    const auto attach = [&](QAbstractSeries* series) {
        chart.addSeries(series);
        series->attachAxis(&written);
        series->attachAxis(&speed);
    };
    auto* curve = new QLineSeries;
    curve->setName(prefix + QStringLiteral("Sustained write"));
    for (const QPointF& point : WrittenSpeedPoints(record.runs[0].phases[0])) {
        curve->append(point);
        // Only the curve's points widen the extent, from 0 up; the plateau and fall lines below
        // leave it alone.
        extent.gb = std::max(extent.gb, point.x());
        extent.mbPerSecond = std::max(extent.mbPerSecond, point.y());
    }
    attach(curve);
    for (const CurvePlateau& plateau : record.sustained->reading.plateaus) {
        auto* level = new QLineSeries;
        level->setName(prefix + PlateauName(plateau));
        // Equal heights make the line level: a plateau from 0 to 2147483648 bytes at 482 MB/s runs
        // from (0, 482) to (2, 482).
        level->append(Gigabytes(plateau.startBytes), plateau.mbPerSecond);
        level->append(Gigabytes(plateau.endBytes), plateau.mbPerSecond);
        QPen pen(Qt::black);
        pen.setWidth(3);
        pen.setStyle(Qt::DashLine);
        level->setPen(pen);
        attach(level);
    }
    for (const CurveFall& fall : record.sustained->reading.falls) {
        // A vertical line from the plateau before down to the one after, and a dot at its foot.
        auto* drop = new QLineSeries;
        drop->setName(prefix + FallName(fall));
        drop->append(Gigabytes(fall.atBytes), fall.fromMBPerSecond);
        drop->append(Gigabytes(fall.atBytes), fall.toMBPerSecond);
        QPen pen(Qt::red);
        pen.setWidth(3);
        drop->setPen(pen);
        attach(drop);
        auto* foot = new QScatterSeries;
        foot->setColor(Qt::red);
        foot->setMarkerSize(12);
        foot->append(Gigabytes(fall.atBytes), fall.toMBPerSecond);
        // Unnamed: the fall's line names it in the legend.
        attach(foot);
    }
    return extent;
}
