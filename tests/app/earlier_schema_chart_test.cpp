// Records saved by programs of earlier schemas (the fixtures: a real run of 10 MB of schema 1, a
// run at depth of schema 2) still load into Speed over time and are laid over the last run, one
// line per phase.
#include "app/results_file.h"
#include "app/speed_chart.h"

#include <QChart>
#include <QLineSeries>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct EarlierSchema {
    const char* name;
    const char* fixture;
    int schema;
};

// ctest names carry the printed parameter: the case's name keeps them readable.
void PrintTo(const EarlierSchema& c, std::ostream* os) {
    *os << c.name;
}

class EarlierSchemaChart : public testing::TestWithParam<EarlierSchema> {};

TEST_P(EarlierSchemaChart, ASavedRecordIsLaidOver) {
    QString error;
    const std::optional<RunRecord> saved = LoadResultsFile(
        QStringLiteral(VARNEL_SOURCE_DIR) + "/tests/fixtures/" + GetParam().fixture, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(saved->schema, GetParam().schema);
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

INSTANTIATE_TEST_SUITE_P(
    Schemas, EarlierSchemaChart,
    testing::Values(EarlierSchema{"SchemaOne", "schema1-run.json", 1},
                    EarlierSchema{"SchemaTwoAtDepth", "schema2-depth.json", 2}),
    [](const testing::TestParamInfo<EarlierSchema>& info) { return std::string(info.param.name); });

} // namespace
