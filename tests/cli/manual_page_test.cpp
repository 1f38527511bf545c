// The manual pages as roff: every font change is written as one, so that no page renders a
// stray letter of a lost escape ("B--textR" for a bold --text).
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class ManualPage : public testing::TestWithParam<const char*> {};

TEST_P(ManualPage, WritesEveryFontChangeAsAnEscape) {
    QFile page(QString(VARNEL_SOURCE_DIR "/") + GetParam());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << GetParam();
    // An option in bold or italic that lost its \f: B\-\-text, I\-\-dir, or a closing R glued to
    // an option's name.
    const QRegularExpression lost(R"((^|[^\\f])[BI]\\-|\\-\\-[a-z-]+R\b)");
    const QStringList lines = QString::fromUtf8(page.readAll()).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].contains(lost))
            << GetParam() << ":" << i + 1 << ": " << lines[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, testing::Values("cli/varnel-cli.1", "app/varnel.1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return QString(info.param)
                                 .section('/', -1)
                                 .replace(QRegularExpression("[^A-Za-z0-9]"), "_")
                                 .toStdString();
                         });

} // namespace
