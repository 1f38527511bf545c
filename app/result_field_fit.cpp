#include "app/result_field_fit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The area a line edit draws its text in: inside its frame and text margins, less the 2-pixel
// inner margin Qt keeps on each side.
int TextAreaWidth(const QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect area = field.style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                           .marginsRemoved(field.textMargins());
    return area.width() - 4;
}

} // namespace

bool TextFitsField(const QLineEdit& field, const QString& text) {
    return QFontMetrics(field.font()).horizontalAdvance(text) <= TextAreaWidth(field);
}

QString ResultFieldHint(const QLineEdit& field, const QString& line,
                        const QString& verdictSentence) {
    if (TextFitsField(field, line)) return verdictSentence;
    return verdictSentence.isEmpty() ? line : line + "\n" + verdictSentence;
}
