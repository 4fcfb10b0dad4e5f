#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// IPS patch files: "PATCH", records of a 3-byte offset, a 2-byte size and the data (all
// big-endian), then "EOF".
namespace quillon::tools {

inline constexpr qint64 kIpsMaxOffset = 0xFFFFFF;
inline constexpr qint64 kIpsMaxRecordSize = 0xFFFF;

struct IpsRecord
{
    qint64 offset = 0; // 0-based offset in the target
    QByteArray data;   // a run-length record comes expanded
};

// True for the eight offsets whose three bytes read "EOF" in any letter case.
bool isIpsEndMarkerOffset(qint64 offset);

// The patch that turns unchanged into changed (both of one size): one record per run of
// differing bytes, runs longer than a record holds split into several. A record that would
// start at an offset that reads as the end marker starts one byte earlier instead.
// std::nullopt when a difference lies where no record can start (past 16 MB).
std::optional<QByteArray> MakeIpsPatch(const QByteArray& unchanged, const QByteArray& changed);

enum class IpsReadError {
    None,
    NotIps,    // the file does not begin with "PATCH"
    Truncated, // it ends inside a record
};

struct IpsReadResult
{
    std::vector<IpsRecord> records;
    IpsReadError error = IpsReadError::None;
    bool ok() const { return error == IpsReadError::None; }
};

// The records of a patch, up to "EOF" in any letter case or the end of the file after a
// complete record; what follows the marker is ignored. Records of size 0 are run-length
// records (2-byte count, 1 value byte). On an error no records are answered.
IpsReadResult ReadIpsPatch(const QByteArray& patch);

// Writes the records into target in order; a record past the end lengthens it, zero bytes
// filling any gap.
void applyIpsRecords(QByteArray& target, const std::vector<IpsRecord>& records);

} // namespace quillon::tools
