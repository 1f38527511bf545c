#pragma once
// Whether a result line fits its field, and the hint a result field gets after its phase: the
// whole line where the field cuts it, then the verdict's sentence where there is one.

#include <QString>

class QLineEdit;

// True when the text fits the area the field draws it in, in the field's font.
bool TextFitsField(const QLineEdit& field, const QString& text);

// The hint of a completed phase's field: the line when it does not fit, the verdict's sentence
// (empty when the disk carried the figure) after it; empty when there is nothing to add.
QString ResultFieldHint(const QLineEdit& field, const QString& line,
                        const QString& verdictSentence);
