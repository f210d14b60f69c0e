/*
 * Divides a byte count by 1000 until it fits a unit, then prints it without trailing zeros.
 */
#include "FileSize.h"

#include <array>
#include <cmath>

namespace pelorin {

QString fileSizeText(qint64 bytes) {
    // A negative size also ends here and is shown as 0.
    if (bytes < 1000)
        return QStringLiteral("%1 バイト").arg(std::max<qint64>(bytes, 0));
    static constexpr std::array units{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array fractionDigits{0, 1, 2, 2, 2, 2};
    double value = double(bytes);
    double shown = 0;
    std::size_t unit = 0;
    // The unit is chosen after rounding: 999,999 bytes is "1 MB", not "1000 KB".
    for (;; ++unit) {
        // Dividing the unrounded value keeps rounding from adding up: 1,234,567 is 1235 in KB,
        // then 1.234567, shown as 1.2 MB.
        value /= 1000;
        const double scale = std::pow(10.0, fractionDigits[unit]);
        shown = std::round(value * scale) / scale;
        if (shown < 1000 || unit + 1 == units.size())
            break;
    }
    QString text = QString::number(shown, 'f', fractionDigits[unit]);
    // Without a point the zeros count: "500" stays, while "2.00" becomes "2".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u' ' + QLatin1String(units[unit]);
}

} // namespace pelorin
