#pragma once

#include "cart/string_helpers.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace quillon::test {

// The default locale for one test, put back afterwards.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

// n / 2 with a half going to the even neighbour.
inline qsizetype halfToEven(qsizetype n)
{
    const qsizetype down = n / 2;
    return n % 2 == 0 || down % 2 == 0 ? down : down + 1;
}

// The name sort as plainly written: every step compares the keys (blanks removed) with
// textCompare.
inline void referenceShellSort(QStringList& arr)
{
    const qsizetype n = arr.size();
    auto key = [&arr](qsizetype i) { return QString(arr.at(i)).remove(QLatin1Char(' ')); };
    for (qsizetype gap = halfToEven(n); gap >= 1; gap = halfToEven(gap)) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (qsizetype i = 0; i + gap < n; ++i) {
                if (cart::textCompare(key(i + gap), key(i)) < 0) {
                    arr.swapItemsAt(i, i + gap);
                    swapped = true;
                }
            }
        }
    }
}

} // namespace quillon::test
