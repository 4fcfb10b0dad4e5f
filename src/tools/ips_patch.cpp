/*
 * Builds IPS patches by comparing two buffers, and reads or applies them through one shared record
 * walker. Creation alternates between finding the next differing byte and finding the end of that
 * run, then writes the run out in record-sized pieces. Reading and applying hand different
 * callbacks to the same parser, so the bounds checks sit in one place. The views it passes out
 * point into the patch's own bytes and are valid only while that buffer is alive and unchanged.
 * Applying measures the furthest record end first, lengthens the target once, then writes and
 * finally cuts.
 */
#include "tools/ips_patch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quillon::tools {

namespace {

const QByteArray kHeader = QByteArrayLiteral("PATCH");
const QByteArray kEndMarker = QByteArrayLiteral("EOF");
constexpr qint64 kSkipBlock = 16384;

// ---------------------------------------------------------------- create

// First offset in [i, limit) where a and b differ, compared in 8-byte words; limit when none.
qint64 differenceByWords(const char* a, const char* b, qint64 i, qint64 limit)
{
    while (i + 8 <= limit) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            // The lowest set bit of the XOR (highest on a big-endian machine) lies in the first
            // differing byte in memory. If bytes 0 and 1 match and byte 2 differs, the count is
            // between 16 and 23, and dividing by 8 gives 2.
            const std::uint64_t d = x ^ y;
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(d)
                                                                        : std::countl_zero(d);
            return i + bits / 8;
        }
        i += 8;
    }
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// First offset from i on where a and b differ; n when there is none. The next few hundred bytes
// go by in words, where most differences of a busy patch lie; longer equal stretches in blocks.
qint64 nextDifference(const char* a, const char* b, qint64 i, qint64 n)
{
    constexpr qint64 kNearBytes = 512;
    const qint64 near = std::min(n, i + kNearBytes);
    i = differenceByWords(a, b, i, near);
    if (i < near)
        return i;
    // memcmp only tells whether a block differs, not where, so i stays at the start of the first
    // unequal block. The word scan below then finds the byte, and also covers a tail shorter than
    // a block.
    while (i + kSkipBlock <= n && std::memcmp(a + i, b + i, size_t(kSkipBlock)) == 0)
        i += kSkipBlock;
    return differenceByWords(a, b, i, n);
}

qint64 runEnd(const char* a, const char* b, qint64 i, qint64 n)
{
    while (i < n && a[i] != b[i])
        ++i;
    return i;
}

// The patch as it is written: bytes go straight into a buffer that grows by doubling.
class PatchWriter
{
public:
    PatchWriter() : m_bytes(4096, Qt::Uninitialized) {}

    void append(const char* bytes, qint64 size)
    {
        // The size of m_bytes is the room available and m_used is what has been written. Doubling
        // alone may not be enough: with 4096 bytes of room and 4000 used, appending 5000 needs
        // 9000, not 8192.
        if (m_used + size > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + size));
        std::memcpy(m_bytes.data() + m_used, bytes, size_t(size));
        m_used += size;
    }
    void appendRecord(const char* changed, qint64 offset, qint64 size)
    {
        // Higher bits are dropped by the casts, so offset must fit three bytes and size two. Size
        // must not be 0 either, since that marks a run-length record. Offset 0x012345 with size
        // 0x0100 becomes 01 23 45 01 00.
        const char head[5] = {char(offset >> 16), char(offset >> 8), char(offset), char(size >> 8),
                              char(size)};
        append(head, 5);
        append(changed + offset, size);
    }
    QByteArray take()
    {
        // Cuts off the unused room. m_used is not reset, so this has to be the last call on a
        // writer.
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qint64 m_used = 0;
};

// ---------------------------------------------------------------- read

struct RecordView
{
    qint64 offset = 0;
    qint64 size = 0;
    const char* data = nullptr; // nullptr for a run-length record
    char fill = 0;
};

qint64 bigEndian(const uchar* p, int bytes)
{
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// Walks the records of patch, handing each to onRecord; stops at the first fault, before any
// record past it is handed on.
template <typename OnRecord>
IpsReadError scanPatch(const QByteArray& patch, qint64& truncateTo, OnRecord&& onRecord)
{
    // Set before the first return, so every failure leaves -1 here.
    truncateTo = -1;
    if (!patch.startsWith(kHeader))
        return IpsReadError::NotIps;
    const auto* p = reinterpret_cast<const uchar*>(patch.constData());
    const qint64 n = patch.size();
    qint64 at = kHeader.size();
    for (;;) {
        if (n - at < 3)
            return IpsReadError::Truncated;
        // Tested before the three bytes are read as an offset, which is why a record can't start
        // at kIpsEndMarkerOffset.
        if (std::memcmp(p + at, kEndMarker.constData(), 3) == 0)
            break;
        if (n - at < 5)
            return IpsReadError::Truncated;
        RecordView r;
        r.offset = bigEndian(p + at, 3);
        r.size = bigEndian(p + at + 3, 2);
        at += 5;
        if (r.size == 0) {
            if (n - at < 3)
                return IpsReadError::Truncated;
            r.size = bigEndian(p + at, 2);
            r.fill = char(p[at + 2]);
            at += 3;
        } else {
            if (n - at < r.size)
                return IpsReadError::Truncated;
            r.data = patch.constData() + at;
            at += r.size;
        }
        // Ending exactly at the limit is allowed: offset 0xFFFFFF with size 1 passes, with size 2
        // it fails.
        if (r.offset + r.size > kIpsReach)
            return IpsReadError::PastReach;
        // Records before a fault have already been handed on when the error is returned, so a
        // callback must not do anything its caller can't discard.
        onRecord(r);
    }
    at += 3;
    if (n - at == 3)
        truncateTo = bigEndian(p + at, 3);
    return IpsReadError::None;
}

void writeRecord(char* target, const RecordView& r)
{
    // endOf leaves empty records out of the length, so their offset may lie outside the target and
    // no pointer should be formed from it.
    if (r.size == 0)
        return;
    if (r.data)
        std::memcpy(target + r.offset, r.data, size_t(r.size));
    else
        std::memset(target + r.offset, r.fill, size_t(r.size));
}

void lengthenTo(QByteArray& target, qint64 end)
{
    // For a target of 10 bytes and a record of 4 bytes at offset 20, end is 24: 14 zero bytes are
    // added, and bytes 10 to 19 stay zero.
    if (end > target.size())
        target.append(QByteArray(end - target.size(), '\0'));
}

void cutTo(QByteArray& target, qint64 truncateTo)
{
    if (truncateTo >= 0 && truncateTo < target.size())
        target.truncate(truncateTo);
}

RecordView viewOf(const IpsRecord& r)
{
    // The null pointer is what makes writeRecord fill instead of copy. The view borrows the
    // record's buffer, so the record must outlive it.
    return {r.offset, r.size, r.isRun() ? nullptr : r.data.constData(), r.fill};
}

qint64 endOf(const RecordView& r)
{
    // A record that writes nothing does not lengthen the target.
    return r.size > 0 ? r.offset + r.size : 0;
}

} // namespace

QString IpsRefusalText(IpsReadError error, const QString& fileName, const QString& outcome)
{
    switch (error) {
    case IpsReadError::None:
        break;
    case IpsReadError::NotIps:
        return QStringLiteral("The file ") + fileName + QStringLiteral(" is not an IPS file!");
    case IpsReadError::Truncated:
        return QStringLiteral("The IPS file ") + fileName +
               QStringLiteral(" is damaged: it ends before its end marker. ") + outcome;
    case IpsReadError::PastReach:
        return QStringLiteral("The IPS file ") + fileName +
               QStringLiteral(" is damaged: a record reaches past the first 16 MB. ") + outcome;
    }
    return QString();
}

QByteArray IpsRecord::bytes() const
{
    return isRun() ? QByteArray(size, fill) : data;
}

std::optional<QByteArray> MakeIpsPatch(const QByteArray& unchanged, const QByteArray& changed)
{
    const qint64 n = std::min(unchanged.size(), changed.size());
    const char* a = unchanged.constData();
    const char* b = changed.constData();
    PatchWriter patch;
    patch.append(kHeader.constData(), kHeader.size());
    // The inner loop leaves i at the end of the run, so the next search starts at the first byte
    // not yet covered.
    for (qint64 i = nextDifference(a, b, 0, n); i < n; i = nextDifference(a, b, i, n)) {
        const qint64 end = runEnd(a, b, i, n);
        // Checked before any piece of this run is written, so the offsets in the patch fit three
        // bytes. A run that merely crosses the limit also gives up the whole patch.
        if (end > kIpsReach)
            return std::nullopt;
        while (i < end) {
            // The byte before is equal in both files or already written, so taking it along is
            // harmless.
            const qint64 start = i == kIpsEndMarkerOffset ? i - 1 : i;
            // A run of 70000 bytes from offset 0 gives records of 65535 and 4465 bytes. When start
            // was moved back, the extra byte counts towards size, and i still advances.
            const qint64 size = std::min(end - start, kIpsMaxRecordSize);
            patch.appendRecord(b, start, size);
            i = start + size;
        }
    }
    patch.append(kEndMarker.constData(), kEndMarker.size());
    return patch.take();
}

IpsReadResult ReadIpsPatch(const QByteArray& patch)
{
    IpsReadResult result;
    // Each record gets its own copy of the bytes, so the result doesn't depend on patch staying
    // alive.
    result.error = scanPatch(patch, result.truncateTo, [&result](const RecordView& r) {
        IpsRecord record;
        record.offset = r.offset;
        record.size = r.size;
        if (r.data)
            record.data = QByteArray(r.data, r.size);
        else
            record.fill = r.fill;
        result.records.push_back(std::move(record));
    });
    if (!result.ok())
        result.records.clear();
    return result;
}

void applyIpsRecords(QByteArray& target, const IpsReadResult& patch)
{
    qint64 end = 0;
    for (const IpsRecord& r : patch.records)
        end = std::max(end, endOf(viewOf(r)));
    lengthenTo(target, end);
    // Taken after lengthening, because growing the array can move its storage. Records are then
    // written in patch order, so a later one wins where two overlap.
    char* out = target.data();
    for (const IpsRecord& r : patch.records)
        writeRecord(out, viewOf(r));
    cutTo(target, patch.truncateTo);
}

IpsReadError ApplyIpsPatch(QByteArray& target, const QByteArray& patch)
{
    // A first walk checks the whole patch and finds how far it reaches; the second writes.
    qint64 truncateTo = -1;
    qint64 end = 0;
    // This callback only measures, so an error found late in the patch returns with target
    // untouched.
    const IpsReadError error = scanPatch(
        patch, truncateTo, [&end](const RecordView& r) { end = std::max(end, endOf(r)); });
    if (error != IpsReadError::None)
        return error;
    lengthenTo(target, end);
    char* out = target.data();
    // The result can be ignored because the same bytes have just passed the first walk.
    scanPatch(patch, truncateTo, [out](const RecordView& r) { writeRecord(out, r); });
    cutTo(target, truncateTo);
    return IpsReadError::None;
}

} // namespace quillon::tools
