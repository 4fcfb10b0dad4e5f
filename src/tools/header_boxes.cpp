/*
 * Translates between check boxes and header values: ticked country boxes become a string of
 * letters, and an image type becomes the state of the split box.
 */
#include "tools/header_boxes.h"

#include "cart/rom_layout.h"

#include <QCheckBox>

namespace quillon::tools {

QString tickedCountryLetters(std::initializer_list<CountryBox> boxes)
{
    QString letters;
    for (const CountryBox& c : boxes)
        if (c.box->checkState() == Qt::Checked)
            letters += QLatin1Char(c.letter);
    return letters;
}

void showSplitFlagOf(QCheckBox* box, const QString& type)
{
    if (type == cart::kTypeSplitFirst) {
        box->setCheckState(Qt::Checked);
    } else if (type == cart::kTypeSmd || type == cart::kTypeSplitLater) {
        box->setCheckState(Qt::Unchecked);
    } else {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        // A disabled box takes no clicks, so the user cannot change it.
        box->setEnabled(false);
    }
}

} // namespace quillon::tools
