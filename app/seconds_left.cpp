/*
 * Formats remaining milliseconds by an integer ceiling: 2301 ms gives 24 tenths, "2.4 s left".
 */
#include "app/seconds_left.h"

#include "engine/decimal_text.h"

QString SecondsLeftText(quint32 leftMs) {
    const quint32 tenths = (leftMs + 99) / 100;
    return QString::fromStdString(FixedDecimal(tenths / 10.0, 1)) + QStringLiteral(" s left");
}
