/*
 * Computes the 16-bit sum of a cartridge image's big-endian words for plain, block-interleaved,
 * half-and-half and multi-volume files. CalcRomChecksum picks the layout by type and feeds the
 * file to one Summer, which reads through BinaryFile, adds to a running 64-bit total and reports
 * progress to the caller's callback. A split set passes its volumes through that same Summer, so
 * the total spans the whole image. The total is reduced modulo 65536 at the very end, and a short
 * read gives an empty result instead of a partial sum.
 */
#include "cart/rom_checksum.h"

#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/text_rules.h"

#include <QByteArray>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon::cart {

namespace {

// Cartridge bytes below this offset are not summed.
constexpr qint64 kSumStart = 0x200;
// Largest single read of an MD half.
constexpr qint64 kMdChunk = qint64(8) << 20;

// Holds the running total and the block buffer for one image. After an add method returns false
// the total may already include earlier blocks, so it must be dropped.
class Summer
{
public:
    explicit Summer(const ChecksumProgress& onProgress) : m_onProgress(onProgress) {}

    quint64 sum() const { return m_sum; }

    // Whole plain blocks from file offset 0.
    bool addPlain(const platform::BinaryFile& file)
    {
        const qint64 length = file.length();
        // The division drops a trailing partial block, so those bytes never enter the sum.
        const qint64 blocks = length / kSmdBlockSize;
        for (qint64 b = 0; b < blocks; ++b) {
            // File positions given to readInto count from 1, hence the 1 for file offset 0.
            const qint64 pos = 1 + b * kSmdBlockSize;
            if (!readBlock(file, pos))
                return false;
            const qint64 skip = b == 0 ? kSumStart : 0;
            m_sum += plainWordSum(m_block + skip, kSmdBlockSize - skip);
            tell(pos + kSmdBlockSize, length, 0);
        }
        return true;
    }

    // Whole interleaved blocks after the SMD header; the first block of the image skips the
    // words below 0x200, which are its first 256 of each half.
    bool addInterleaved(const platform::BinaryFile& file, bool firstOfImage, int volume)
    {
        const qint64 length = file.length();
        // The max keeps a file shorter than the header at zero blocks, which adds nothing and
        // still succeeds.
        const qint64 blocks = std::max<qint64>(0, length - kSmdHeaderSize) / kSmdBlockSize;
        for (qint64 b = 0; b < blocks; ++b) {
            const qint64 pos = kSmdHeaderSize + 1 + b * kSmdBlockSize;
            if (!readBlock(file, pos))
                return false;
            const qint64 skip = (firstOfImage && b == 0) ? kSumStart / 2 : 0;
            // The first half of a block holds the low (odd) bytes and the second the high (even)
            // ones, so each half is summed alone and the high sum is weighted by 256; the bytes
            // need not be paired up again.
            const quint64 lo = byteSum(m_block + skip, kSmdHalfBlock - skip);
            const quint64 hi = byteSum(m_block + kSmdHalfBlock + skip, kSmdHalfBlock - skip);
            m_sum += hi * 256 + lo;
            tell(pos + kSmdBlockSize, length, volume);
        }
        return true;
    }

    // Odd cartridge bytes in the first half, even ones in the second.
    bool addMd(const platform::BinaryFile& file)
    {
        const qint64 half = file.length() / 2;
        // Each half loses 256 bytes, its share of the first 0x200. A file too short for that gives
        // a count of zero or less, and both reads are passed over.
        const qint64 count = half - kSumStart / 2;
        tellPercent(0, 0);
        quint64 lo = 0;
        if (count > 0 && !addBytes(file, 1 + kSumStart / 2, count, lo))
            return false;
        tellPercent(50, 0);
        quint64 hi = 0;
        if (count > 0 && !addBytes(file, half + 1 + kSumStart / 2, count, hi))
            return false;
        m_sum += hi * 256 + lo;
        return true;
    }

private:
    bool readBlock(const platform::BinaryFile& file, qint64 pos)
    {
        return file.readInto(pos, m_block, kSmdBlockSize) == kSmdBlockSize;
    }

    // Adds count bytes from pos to total, which is not reset first. A count of 10 MiB is read as 8
    // MiB and then 2 MiB into the same buffer.
    bool addBytes(const platform::BinaryFile& file, qint64 pos, qint64 count, quint64& total)
    {
        QByteArray chunk(std::min(count, kMdChunk), Qt::Uninitialized);
        for (qint64 done = 0; done < count;) {
            const qint64 n = std::min(count - done, kMdChunk);
            if (file.readInto(pos + done, chunk.data(), n) != n)
                return false;
            total += byteSum(chunk.constData(), n);
            done += n;
        }
        return true;
    }

    // nextPos is the 1-based position after the block just summed. Volume is 0 for a single-file
    // image and counts from 1 in a split set.
    void tell(qint64 nextPos, qint64 length, int volume)
    {
        if (m_onProgress && length > 0)
            tellPercent(
                int(platform::text_rules::RoundHalfEven(double(nextPos) * 100.0 / double(length))),
                volume);
    }

    void tellPercent(int percent, int volume)
    {
        if (m_onProgress)
            m_onProgress(percent, volume);
    }

    // Held by reference, so the callback must outlive the Summer.
    const ChecksumProgress& m_onProgress;
    quint64 m_sum = 0;
    alignas(16) char m_block[kSmdBlockSize];
};

// Reopens the caller's file object on each volume in turn, leaving it on the last one opened. Only
// volume 1 skips the words below 0x200, since the later ones continue the image.
bool addSplitSet(platform::BinaryFile& file, const QString& path, Summer& summer)
{
    const int volumes = CountSplitVolumes(path);
    for (int v = 1; v <= volumes; ++v) {
        // Only read here: a write-protected volume is no obstacle.
        if (!file.reopen(splitVolumePath(path, v), platform::BinaryFile::Mode::Read))
            return false;
        if (!summer.addInterleaved(file, v == 1, v))
            return false;
    }
    return true;
}

} // namespace

QString volumeProgressCaption(int volume)
{
    return QStringLiteral("Progress (volume ") + QString::number(volume) + QLatin1Char(')');
}

#if defined(__SSE2__)
namespace {

// Sum of the eight unsigned 16-bit lanes.
quint64 laneSum(__m128i acc)
{
    const __m128i zero = _mm_setzero_si128();
    // Widening to 32 bits first keeps the carries: eight lanes reach at most 8 * 65535 = 524280.
    const __m128i wide =
        _mm_add_epi32(_mm_unpacklo_epi16(acc, zero), _mm_unpackhi_epi16(acc, zero));
    alignas(16) quint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), wide);
    return quint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}

} // namespace
#endif

quint64 byteSum(const char* data, qint64 n)
{
    quint64 total = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc0 = zero;
    __m128i acc1 = zero;
    for (; i + 32 <= n; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        // Against zero, the SAD instruction yields two 64-bit sums of eight bytes each, so the
        // accumulators cannot overflow on any real length.
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(a, zero));
        acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(b, zero));
    }
    alignas(16) quint64 lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(acc0, acc1));
    total = lanes[0] + lanes[1];
#endif
    for (; i < n; ++i)
        total += static_cast<unsigned char>(data[i]);
    return total;
}

// Returns the sum of the big-endian words modulo 65536; the last byte of an odd n is ignored.
quint64 plainWordSum(const char* data, qint64 n)
{
    // With H the sum of the high (even) bytes and L that of the low (odd) bytes, the words read
    // as little-endian lanes sum to raw = H + 256 L (mod 65536) and the bytes to total = H + L,
    // so raw - total = 255 L, and 255 * 65279 = 1 (mod 65536) gives L back. Only the sum
    // mod 65536 is wanted, so the 16-bit lanes may wrap.
    quint64 raw = 0;
    quint64 total = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i raw0 = zero, raw1 = zero, raw2 = zero, raw3 = zero;
    __m128i sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
    // Four independent chains keep the adds from waiting on each other.
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 48));
        raw0 = _mm_add_epi16(raw0, a);
        raw1 = _mm_add_epi16(raw1, b);
        raw2 = _mm_add_epi16(raw2, c);
        raw3 = _mm_add_epi16(raw3, d);
        sum0 = _mm_add_epi64(sum0, _mm_sad_epu8(a, zero));
        sum1 = _mm_add_epi64(sum1, _mm_sad_epu8(b, zero));
        sum2 = _mm_add_epi64(sum2, _mm_sad_epu8(c, zero));
        sum3 = _mm_add_epi64(sum3, _mm_sad_epu8(d, zero));
    }
    raw = laneSum(_mm_add_epi16(_mm_add_epi16(raw0, raw1), _mm_add_epi16(raw2, raw3)));
    alignas(16) quint64 lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes),
                    _mm_add_epi64(_mm_add_epi64(sum0, sum1), _mm_add_epi64(sum2, sum3)));
    total = lanes[0] + lanes[1];
#endif
    // Takes the words left over from the 64-byte steps, or all of them without SSE2, weighted as
    // the little-endian lanes are.
    for (; i + 1 < n; i += 2) {
        const quint64 hi = static_cast<unsigned char>(data[i]);
        const quint64 lo = static_cast<unsigned char>(data[i + 1]);
        raw += hi + 256 * lo;
        total += hi + lo;
    }
    // For the single word 12 34 (hex), raw is 0x3412 = 13330 and total is 70; the difference 13260
    // is 255 * 52, so lo is 52, hi is 18 and the result is 0x1234. A wrapped raw does no harm, as
    // the mask keeps the low 16 bits alone.
    const quint64 lo = ((raw - total) * 65279) & 0xFFFF;
    const quint64 hi = (total - lo) & 0xFFFF;
    return (hi * 256 + lo) & 0xFFFF;
}

std::optional<int> CalcRomChecksum(platform::BinaryFile& file, const QString& path,
                                   const QString& type, const ChecksumProgress& onProgress)
{
    // These types read the file as the caller opened it; a split set opens its own volumes from
    // path, so it needs no open file.
    const bool single = type == kTypeBin || type == kTypeSmd || type == kTypeMd;
    if (single && !file.isOpen())
        return std::nullopt;
    Summer summer(onProgress);
    bool ok = true;
    if (type == kTypeBin)
        ok = summer.addPlain(file);
    else if (type == kTypeSmd)
        ok = summer.addInterleaved(file, true, 0);
    else if (type == kTypeMd)
        ok = summer.addMd(file);
    else if (type == kTypeSplitFirst)
        ok = addSplitSet(file, path, summer);
    else
        return 0;
    // Empty means a file that was not open or could not be read in full, whereas an unknown type
    // has already returned 0.
    if (!ok)
        return std::nullopt;
    return int(summer.sum() % 65536);
}

} // namespace quillon::cart
