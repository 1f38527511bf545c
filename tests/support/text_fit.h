/*
 * Walks the visible widgets below a window and compares the room each text needs with the room the
 * current style leaves for it. ClippedTexts picks a check by widget type; the helpers rebuild the
 * style option a control is drawn with, ask the style for the text's rectangle and pass both sizes
 * to Check, which adds a line to the shared result list only when the need is larger. The numbers
 * depend on style, font and layout, so the window must have its final size before the call. An
 * empty list means that no check found a problem.
 */
#pragma once
// Whether each text a window shows fits the area it is drawn in, measured in the font it is drawn
// with. ClippedTexts lists every control whose text does not fit, with what it needs and has.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <string>
#include <vector>

namespace text_fit {

// Gives lines such as: sizeLabel "Size": width needs 40 px, has 32.
inline std::string Describe(const QWidget& control, const QString& text, int needPx, int havePx,
                            const char* what) {
    return control.objectName().toStdString() + " \"" + text.toStdString() + "\": " + what +
           " needs " + std::to_string(needPx) + " px, has " + std::to_string(havePx);
}

inline void Check(std::vector<std::string>& out, const QWidget& control, const QString& text,
                  int needPx, int havePx, const char* what) {
    // An exact fit passes: 40 needed in 40 is not reported, 41 is.
    if (needPx > havePx) out.push_back(Describe(control, text, needPx, havePx, what));
}

// The area a line edit draws its text in: inside frame and text margins, less Qt's 2-pixel
// inner margin on each side.
inline QRect LineEditTextArea(const QLineEdit& edit) {
    // The option is filled by hand because QLineEdit's own initStyleOption is protected and out of
    // reach from here.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    // An edit without a frame gives its text the frame's room as well, so the width must be 0
    // there.
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect area = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    area = area.marginsRemoved(edit.textMargins());
    // Only the sides shrink: an area 100 wide leaves 96 for text, and its height is unchanged.
    return area.adjusted(2, 0, -2, 0);
}

// The text is a parameter of its own, so a caller can also ask whether a text the edit does not
// hold at the moment would fit.
inline void CheckLineEdit(std::vector<std::string>& out, const QLineEdit& edit,
                          const QString& text) {
    const QFontMetrics metrics(edit.font());
    const QRect area = LineEditTextArea(edit);
    Check(out, edit, text, metrics.horizontalAdvance(text), area.width(), "width");
    Check(out, edit, text, metrics.height(), area.height(), "height");
}

// Shared by radio buttons and check boxes, which differ only in the sub-elements the style is
// asked for. The width is held against the contents area beside the mark, the height against the
// whole button.
inline void CheckButtonLike(std::vector<std::string>& out, const QAbstractButton& button,
                            QStyle::SubElement contents, QStyle::SubElement indicator) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    option.text = button.text();
    const QRect textArea = button.style()->subElementRect(contents, &option, &button);
    const QRect mark = button.style()->subElementRect(indicator, &option, &button);
    const QFontMetrics metrics(button.font());
    Check(out, button, button.text(), metrics.horizontalAdvance(button.text()), textArea.width(),
          "width");
    Check(out, button, button.text(), metrics.height(), button.height(), "height");
    // QRect::bottom is the last row inside the rectangle, so a mark reaching down to row 15 needs
    // a height of 16.
    if (!button.rect().contains(mark))
        out.push_back(
            Describe(button, button.text(), mark.bottom() + 1, button.height(), "its mark"));
    // Cut by the parent's edge (a group's frame, for instance).
    const QWidget* parent = button.parentWidget();
    // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
    // directly. A control can hold its own text and still be cut off here.
    if (parent != nullptr && !parent->rect().contains(button.geometry()))
        out.push_back(Describe(button, button.text(), button.geometry().right() + 1,
                               parent->width(), "within its parent"));
}

inline std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> out;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Asks whether the control would show if the window did, so the check also works on a
        // window not yet on screen, while controls hidden on purpose are left out.
        if (!control->isVisibleTo(&window)) continue;
        const QFontMetrics metrics(control->font());
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            // size() honours line breaks, so a label of two lines needs the widest line's width
            // and the height of both.
            const QSize need = metrics.size(0, label->text());
            Check(out, *label, label->text(), need.width(), label->contentsRect().width(), "width");
            Check(out, *label, label->text(), need.height(), label->contentsRect().height(),
                  "height");
            // Labels are painted under windowed siblings: none may cover the text.
            for (const QWidget* sibling :
                 label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Other labels are let through: only controls of other kinds count as covering the
                // text.
                if (sibling == label || qobject_cast<const QLabel*>(sibling) ||
                    !sibling->isVisibleTo(&window))
                    continue;
                // Both rectangles are in the shared parent's coordinates, which is why only its
                // direct children are searched.
                if (sibling->geometry().intersects(label->geometry()))
                    out.push_back(
                        Describe(*label, label->text(), label->geometry().right() + 1, sibling->x(),
                                 ("clear of " + sibling->objectName().toStdString()).c_str()));
            }
        } else if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
            CheckButtonLike(out, *radio, QStyle::SE_RadioButtonContents,
                            QStyle::SE_RadioButtonIndicator);
        } else if (auto* box = qobject_cast<const QCheckBox*>(control)) {
            CheckButtonLike(out, *box, QStyle::SE_CheckBoxContents, QStyle::SE_CheckBoxIndicator);
        } else if (auto* button = qobject_cast<const QPushButton*>(control)) {
            // A single ampersand marks the shortcut letter and is not drawn, so "&Start" is
            // measured as "Start".
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            // The margin counts once on each side: a text of 50 with a margin of 6 needs 62.
            Check(out, *button, text, metrics.horizontalAdvance(text) + 2 * margin, button->width(),
                  "width");
        } else if (auto* tool = qobject_cast<const QToolButton*>(control)) {
            if (tool->text().isEmpty()) continue; // an arrow glyph
            Check(out, *tool, tool->text(), metrics.horizontalAdvance(tool->text()) + 2,
                  tool->width(), "width");
            Check(out, *tool, tool->text(), metrics.height(), tool->height(), "height");
        } else if (auto* group = qobject_cast<const QGroupBox*>(control)) {
            // The style places the caption from the title, alignment and subcontrols set here;
            // without the label among them it would not be laid out as a titled group.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.rect = group->rect();
            option.text = group->title();
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            const QRect caption = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                 QStyle::SC_GroupBoxLabel, group);
            // The caption's room ends at its own right edge or 2 pixels before the group's,
            // whichever comes first. With left 8, right 107 and a group 100 wide, that is min(108,
            // 98) - 8 = 90.
            Check(out, *group, group->title(), metrics.horizontalAdvance(group->title()),
                  std::min(caption.right() + 1, group->width() - 2) - caption.left(), "width");
        } else if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
            CheckLineEdit(out, *edit, edit->displayText());
        } else if (auto* list = qobject_cast<const QListWidget*>(control)) {
            // Item views inset their text by this margin and one more pixel on each side. The
            // viewport's width is used below because it already leaves out the frame and any
            // scroll bar.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
            for (int i = 0; i < list->count(); ++i) {
                const QString line = list->item(i)->text();
                Check(out, *list, line, metrics.horizontalAdvance(line) + 2 * margin,
                      list->viewport()->width(), "width");
            }
        } else if (auto* memo = qobject_cast<const QTextEdit*>(control)) {
            const QTextDocument* document = memo->document();
            // A block is one paragraph, so a layout of more than one line means that the box was
            // too narrow and wrapped it. Blocks without a layout are passed over.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                if (block.layout() != nullptr && block.layout()->lineCount() > 1)
                    out.push_back(Describe(*memo, block.text(), block.layout()->lineCount(), 1,
                                           "lines of the box"));
        }
    }
    return out;
}

} // namespace text_fit
