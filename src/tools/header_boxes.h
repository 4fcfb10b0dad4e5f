#pragma once

#include <QString>

#include <initializer_list>

class QCheckBox;

// The boxes that the header editor and the properties dialog's ROM page share.
namespace quillon::tools {

// A country box and the letter it stands for in the header.
struct CountryBox
{
    char letter;
    const QCheckBox* box;
};

// The letters of the ticked boxes, in the order the boxes are given.
QString tickedCountryLetters(std::initializer_list<CountryBox> boxes);

// The split box as the image's type sets it: ticked for the first volume of a split set,
// unticked and usable for an interleaved image and a later volume, and in its grayed third state
// and disabled for every other type.
void showSplitFlagOf(QCheckBox* box, const QString& type);

} // namespace quillon::tools
