#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

// The publisher and release date of the header's free-form copyright field.
namespace quillon::cart {

// "publisher, month of year (field)" from the 16 bytes at cartridge offset 0x110, such as
// "Eletronic Arts, May of 1992 ((C)T-50 1992.MAY)". The field in parentheses keeps its NULs.
QString GetCopyrightInfo(const platform::BinaryFile& file);
// The same on the field's bytes.
QString copyrightInfoOf(const QByteArray& field);

// Publisher name of a licensee number; "" when the table has none.
QString licenseeName(int number);

} // namespace quillon::cart
