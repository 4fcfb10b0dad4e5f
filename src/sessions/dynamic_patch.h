#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The stored form of a dynamic patch: a "PATCH" value named "<entry>|<patch name>" holding the
// raw bytes "<pos>|<new>|<old>", pos the 1-based decimal file position of the bytes.
namespace quillon::sessions {

struct DynPatchValue
{
    qint64 position = 0;
    QByteArray newBytes;
    QByteArray oldBytes;

    // Nothing for a value that is no patch: no decimal position before the first "|", or no
    // second "|". When the text after the position has odd length 2n+1 with "|" in its middle,
    // the new bytes are its first n and the old bytes its last n, so a "|" among the bytes
    // still reads back; otherwise the new bytes run to the next "|".
    static std::optional<DynPatchValue> decode(const QByteArray& data);
    QByteArray encode() const;

    // Whether the bytes lie wholly inside a file of fileSize bytes.
    bool fitsIn(qint64 fileSize) const;
};

// Whether the value name belongs to the list entry: its text before the first "|" equals the
// entry exactly.
bool patchBelongsTo(const QString& valueName, const QString& entry);
// The patch's own name: the text after the first "|".
QString patchNameOf(const QString& valueName);

} // namespace quillon::sessions
