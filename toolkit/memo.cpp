/*
 * Exchanges the whole text with callers as a list of lines joined by newlines, and reapplies the
 * stored alignment whenever the text or the alignment is set.
 */
#include "toolkit/memo.h"

#include <QTextBlockFormat>
#include <QTextCursor>

TMemo::TMemo(QWidget* parent) : TControl<QTextEdit>(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QStringList TMemo::Lines() const {
    // An empty text gives one empty string, not an empty list, because split keeps empty parts.
    return toPlainText().split(QLatin1Char('\n'));
}

void TMemo::SetLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
    AlignAll();
}

void TMemo::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    AlignAll();
}

void TMemo::SetColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Base, color);
    setPalette(colours);
}

// A plain-text document keeps no default alignment of its own, so each block gets it.
void TMemo::AlignAll() {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment_);
    // Merging changes only the alignment and keeps each block's other formatting.
    cursor.mergeBlockFormat(format);
}
