#include "tools/ips_patch.h"

#include "cart/string_helpers.h"

#include <algorithm>
#include <cstring>

namespace quillon::tools {

namespace {

const QByteArray kHeader = QByteArrayLiteral("PATCH");
const QByteArray kEndMarker = QByteArrayLiteral("EOF");
constexpr qint64 kSkipBlock = 16384;

bool isEndMarker(const QByteArray& group)
{
    return group.compare(kEndMarker, Qt::CaseInsensitive) == 0;
}

// First offset from i on where a and b differ; n when there is none.
qint64 nextDifference(const char* a, const char* b, qint64 i, qint64 n)
{
    while (i + kSkipBlock <= n && std::memcmp(a + i, b + i, size_t(kSkipBlock)) == 0)
        i += kSkipBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

qint64 runEnd(const char* a, const char* b, qint64 i, qint64 n)
{
    while (i < n && a[i] != b[i])
        ++i;
    return i;
}

void appendRecord(QByteArray& patch, const char* changed, qint64 offset, qint64 size)
{
    patch += cart::LongToBytes(quint64(offset), 3, true);
    patch += cart::LongToBytes(quint64(size), 2, true);
    patch.append(changed + offset, size);
}

} // namespace

bool isIpsEndMarkerOffset(qint64 offset)
{
    if (offset < 0 || offset > kIpsMaxOffset)
        return false;
    return isEndMarker(cart::LongToBytes(quint64(offset), 3, true));
}

std::optional<QByteArray> MakeIpsPatch(const QByteArray& unchanged, const QByteArray& changed)
{
    const qint64 n = std::min(unchanged.size(), changed.size());
    const char* a = unchanged.constData();
    const char* b = changed.constData();
    QByteArray patch = kHeader;
    for (qint64 i = nextDifference(a, b, 0, n); i < n; i = nextDifference(a, b, i, n)) {
        const qint64 end = runEnd(a, b, i, n);
        while (i < end) {
            // The byte before the run is equal in both files, so taking it along is harmless.
            qint64 start = isIpsEndMarkerOffset(i) ? i - 1 : i;
            if (start > kIpsMaxOffset)
                return std::nullopt;
            const qint64 size = std::min(end - start, kIpsMaxRecordSize);
            appendRecord(patch, b, start, size);
            i = start + size;
        }
    }
    patch += kEndMarker;
    return patch;
}

IpsReadResult ReadIpsPatch(const QByteArray& patch)
{
    IpsReadResult result;
    if (!patch.startsWith(kHeader)) {
        result.error = IpsReadError::NotIps;
        return result;
    }
    const qint64 n = patch.size();
    auto truncated = [&result] {
        result.records.clear();
        result.error = IpsReadError::Truncated;
        return result;
    };
    qint64 at = kHeader.size();
    while (at < n) {
        if (n - at < 3)
            return truncated();
        const QByteArray group = patch.mid(at, 3);
        if (isEndMarker(group))
            break;
        if (n - at < 5)
            return truncated();
        IpsRecord record;
        record.offset = qint64(cart::BytesToNumber(group));
        const qint64 size = qint64(cart::BytesToNumber(patch.mid(at + 3, 2)));
        at += 5;
        if (size == 0) {
            if (n - at < 3)
                return truncated();
            const qint64 count = qint64(cart::BytesToNumber(patch.mid(at, 2)));
            record.data = QByteArray(count, patch.at(at + 2));
            at += 3;
        } else {
            if (n - at < size)
                return truncated();
            record.data = patch.mid(at, size);
            at += size;
        }
        result.records.push_back(std::move(record));
    }
    return result;
}

void applyIpsRecords(QByteArray& target, const std::vector<IpsRecord>& records)
{
    for (const IpsRecord& r : records) {
        if (r.data.isEmpty())
            continue;
        const qint64 end = r.offset + r.data.size();
        if (end > target.size())
            target.append(QByteArray(end - target.size(), '\0'));
        std::memcpy(target.data() + r.offset, r.data.constData(), size_t(r.data.size()));
    }
}

} // namespace quillon::tools
