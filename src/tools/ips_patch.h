#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// IPS patch files: "PATCH", records of a 3-byte offset, a 2-byte size and the data (all
// big-endian), then "EOF", optionally followed by the 3-byte length the target is cut to.
namespace quillon::tools {

inline constexpr qint64 kIpsMaxOffset = 0xFFFFFF;
inline constexpr qint64 kIpsMaxRecordSize = 0xFFFF;
// No record reaches past the first 16 MiB of the target.
inline constexpr qint64 kIpsReach = 0x1000000;
// The one offset whose three bytes read "EOF", which a record can never start at.
inline constexpr qint64 kIpsEndMarkerOffset = 0x454F46;

// One record, kept as compact as the file holds it: a run-length record is its offset, count and
// byte, never the expanded bytes.
struct IpsRecord
{
    qint64 offset = 0; // 0-based offset in the target
    qint64 size = 0;   // bytes written from offset on
    QByteArray data;   // the bytes of a plain record; empty for a run-length record
    char fill = 0;     // the byte a run-length record repeats

    bool isRun() const { return data.isEmpty(); }
    // The bytes the record writes.
    QByteArray bytes() const;
};

// The patch that turns unchanged into changed (both of one size): one record per run of
// differing bytes, runs longer than a record holds split into several. A record that would
// start at the offset that reads "EOF" starts one byte earlier instead. std::nullopt when a
// difference lies past the first 16 MiB.
std::optional<QByteArray> MakeIpsPatch(const QByteArray& unchanged, const QByteArray& changed);

enum class IpsReadError {
    None,
    NotIps,    // the file does not begin with "PATCH"
    Truncated, // it ends inside a record or without "EOF"
    PastReach, // a record reaches past the first 16 MiB
};

struct IpsReadResult
{
    std::vector<IpsRecord> records;
    qint64 truncateTo = -1; // the length after "EOF", -1 without one
    IpsReadError error = IpsReadError::None;
    bool ok() const { return error == IpsReadError::None; }
};

// The message that refuses a patch read with error: fileName is the patch's bare name; outcome,
// what the command did not do, ends the text for a damaged patch.
QString IpsRefusalText(IpsReadError error, const QString& fileName, const QString& outcome);

// The records of a patch up to the exact bytes "EOF"; of what follows, exactly three bytes are
// the length the target is cut to, and anything else is ignored. Records of size 0 are
// run-length records (2-byte count, 1 value byte). On an error no records are answered.
IpsReadResult ReadIpsPatch(const QByteArray& patch);

// Writes the records into target in order (a record past the end lengthens it, zero bytes
// filling any gap), then cuts target to the patch's length when that is shorter.
void applyIpsRecords(QByteArray& target, const IpsReadResult& patch);

// Reads patch and applies it to target without keeping its records; on an error target is left
// as it was.
IpsReadError ApplyIpsPatch(QByteArray& target, const QByteArray& patch);

} // namespace quillon::tools
