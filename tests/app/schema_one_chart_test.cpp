// A record saved by a program of schema 1 (the fixture: a real run of 10 MB) still loads into
// Speed over time and is laid over the last run, one line per phase.
#include "app/results_file.h"
#include "app/speed_chart.h"

#include <QChart>
#include <QLineSeries>
#include <gtest/gtest.h>

namespace {

TEST(SchemaOneChart, ASavedRecordOfSchemaOneIsLaidOver) {
    QString error;
    const std::optional<RunRecord> saved = LoadResultsFile(
        QStringLiteral(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema1-run.json", &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->schema, 1);
    TfmSpeedChart chart(nullptr);
    chart.ShowRecord(*saved);
    chart.AddSavedRecord(*saved);
    const QList<QAbstractSeries*> series = chart.Chart()->series();
    ASSERT_EQ(series.size(), 6);
    for (QAbstractSeries* line : series) {
        const auto* points = qobject_cast<QLineSeries*>(line);
        ASSERT_NE(points, nullptr);
        EXPECT_GE(points->count(), 1) << line->name().toStdString();
    }
}

} // namespace
