// SPDX-License-Identifier: MIT
#include "ui/ResultOrder.h"

#include <QString>

// Orders two lines strictly: identical ones give false either way round, as std::sort requires.
bool resultLineBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0) return folded < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}
