// Draws saved records in the Speed over time window and saves the picture, with no display:
// for the README's screenshots. chart_picture OUT.png RECORD.json...
#include "app/results_file.h"
#include "app/speed_chart.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: chart_picture OUT.png RECORD.json...\n");
        return 2;
    }
    TfmSpeedChart chart(nullptr);
    for (int i = 2; i < argc; ++i) {
        QString error;
        const std::optional<RunRecord> record =
            LoadResultsFile(QString::fromLocal8Bit(argv[i]), &error);
        if (!record) {
            std::fprintf(stderr, "chart_picture: %s: %s\n", argv[i], qPrintable(error));
            return 1;
        }
        chart.AddSavedRecord(*record);
    }
    chart.show();
    return chart.SavePicture(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
