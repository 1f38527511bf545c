// libFuzzer target: any bytes as a record file. The loader must refuse or read them, never
// crash, hang, or let an exception out; a record it reads must write out and read back, and
// what shows a record (its text block, the compare table beside itself, the chart's points) must
// take it.
#include "app/speed_points.h"
#include "cli/compare.h"
#include "engine/record_file.h"
#include "engine/record_json.h"
#include "engine/record_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RecordLoad loaded =
        RecordFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (loaded.record.has_value() == !loaded.reason.empty()) std::abort();
    if (loaded.record) {
        const RecordLoad again = RecordFromText(RecordToJson(*loaded.record).dump());
        if (!again.record) std::abort();
        if (RecordText(*loaded.record).empty()) std::abort();
        if (CompareText({"a.json", "b.json"}, {*loaded.record, *loaded.record}).empty())
            std::abort();
        // Every point the chart would draw is a number it can place.
        const auto placeable = [](const std::vector<QPointF>& points) {
            for (const QPointF& point : points)
                if (!std::isfinite(point.x()) || !std::isfinite(point.y())) std::abort();
        };
        for (const MeasuredRun& run : loaded.record->runs)
            for (const PhaseRecord& phase : run.phases)
                placeable(SpeedPoints(phase));
        for (const ProfileFigureRecord& figure : loaded.record->figures)
            placeable(SpeedPoints(figure.result));
        if (loaded.record->sustained && !loaded.record->runs.empty() &&
            !loaded.record->runs.front().phases.empty())
            placeable(WrittenSpeedPoints(loaded.record->runs.front().phases.front()));
    }
    return 0;
}
