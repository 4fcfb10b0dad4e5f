/*
 * Lets callers read and write a cartridge image in plain order whatever layout its file has. A
 * type code, detected from the bytes or from a name, picks a Layout; filePos() maps each 1-based
 * cartridge position to a file position, and forEachRun() groups these into contiguous runs for
 * ReadRomBytes() and WriteRomBytes(). Whole 16 KB SMD blocks are converted in memory by separate
 * functions that bypass this map. No state is kept between calls.
 */
#include "cart/rom_layout.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon::cart {

namespace {

enum class Layout { None, Plain, Smd, Md };

// The match is exact in letter case: "bin" gives None.
Layout layoutOf(const QString& type)
{
    if (type == kTypeBin)
        return Layout::Plain;
    if (isInterleavedType(type))
        return Layout::Smd;
    if (type == kTypeMd)
        return Layout::Md;
    return Layout::None;
}

// Only MD needs fileLength, since its odd positions start at half the file.
qint64 filePos(Layout layout, qint64 p, qint64 fileLength)
{
    switch (layout) {
    case Layout::Smd:
        return SmdFilePos(p);
    case Layout::Md:
        return MdFilePos(p, fileLength);
    default:
        return p;
    }
}

// Runs of logical positions p + i, p + i + 2, ... whose file positions follow each other.
// The interleaved layouts keep each parity class contiguous within a block (SMD) or a half (MD),
// so a field takes two reads or writes, not one per byte.
template <typename RunFn>
void forEachRun(Layout layout, qint64 p, qint64 n, qint64 fileLength, RunFn&& run)
{
    // Pass 0 takes p, p + 2, ..., pass 1 the positions between. SMD with p = 1 and n = 4 gives
    // run(0, 8705, 2) for bytes 1 and 3, then run(1, 513, 2) for bytes 2 and 4.
    for (qint64 first = 0; first < 2 && first < n; ++first) {
        qint64 i = first;
        while (i < n) {
            const qint64 start = filePos(layout, p + i, fileLength);
            qint64 count = 1;
            // A run ends where the file positions jump, as from SMD position 16383 at 16896 to
            // position 16385 at 25089 in the next block.
            while (i + 2 * count < n &&
                   filePos(layout, p + i + 2 * count, fileLength) == start + count)
                ++count;
            run(i, start, count);
            i += 2 * count;
        }
    }
}

} // namespace

bool isImageType(const QString& type)
{
    return layoutOf(type) != Layout::None;
}

bool isInterleavedType(const QString& type)
{
    return type == kTypeSmd || type == kTypeSplitFirst || type == kTypeSplitLater;
}

QString GetRomType(const platform::BinaryFile& file)
{
    if (file.read(0x101, 4) == QByteArrayLiteral("SEGA"))
        return kTypeBin;
    // Interleaving pulls "SEGA" apart: its E and A, at even positions 0x102 and 0x104, become
    // neighbours from 512 + 0x102 / 2 = 0x281.
    if (file.read(0x281, 2) == QByteArrayLiteral("EA")) {
        if (file.read(kSmdSplitFlagOffset + 1, 1).at(0) == kSmdSplitFlag)
            return kTypeSplitFirst;
        return kTypeSmd;
    }
    // The same two letters without a header in front: 0x102 / 2 = 0x81.
    if (file.read(0x81, 2) == QByteArrayLiteral("EA"))
        return kTypeMd;
    // A later volume has no cartridge header: only its SMD header, whatever its split flag.
    const qint64 length = file.length();
    if (length >= kSmdHeaderSize) {
        QByteArray header = file.read(1, kSmdHeaderSize);
        // Setting the flag in the copy keeps it from deciding the comparison; the other 511 bytes
        // must match, block count included. A file of 524800 bytes gives 32 blocks, the division
        // dropping the 512 header bytes.
        header[kSmdSplitFlagOffset] = kSmdSplitFlag;
        if (header == MakeSmdHeader(length / kSmdBlockSize, true))
            return kTypeSplitLater;
    }
    return kTypeNoRom;
}

QString GetRomTypeFromName(const QString& entryName)
{
    const qsizetype dot = entryName.lastIndexOf(QLatin1Char('.'));
    const QString ext = entryName.mid(dot + 1).toUpper();
    // Without a dot, ext is the whole name, so the dot test is what turns down an entry called
    // just "BIN".
    if (dot >= 0 && isImageType(ext))
        return ext;
    return kTypeNoRom;
}

QByteArray ReadRomBytes(const platform::BinaryFile& file, qint64 p, qint64 n)
{
    // Returns before GetRomType() has to read the file.
    if (n < 1)
        return {};
    return ReadRomBytes(file, p, n, GetRomType(file));
}

QByteArray ReadRomBytes(const platform::BinaryFile& file, qint64 p, qint64 n, const QString& type)
{
    const Layout layout = layoutOf(type);
    if (n < 1 || p < 1 || layout == Layout::None)
        return {};
    if (layout == Layout::Plain)
        return file.read(p, n);
    QByteArray out(n, '\0');
    QByteArray run;
    forEachRun(layout, p, n, file.length(), [&](qint64 i, qint64 pos, qint64 count) {
        run = file.read(pos, count);
        // Byte k of a run belongs two places after byte k - 1 in out, which undoes the
        // interleaving.
        for (qint64 k = 0; k < count; ++k)
            out[i + 2 * k] = run.at(k);
    });
    return out;
}

bool WriteRomBytes(const QByteArray& data, platform::BinaryFile& file, qint64 p,
                   const QString& type)
{
    const Layout layout = layoutOf(type);
    if (data.isEmpty() || p < 1 || layout == Layout::None)
        return true;
    if (layout == Layout::Plain)
        return file.write(p, data);
    const qint64 length = file.length();
    // The highest file position need not belong to the last byte: SMD bytes 1 and 2 lie at 8705
    // and 513. All runs are therefore measured before the first one is written.
    qint64 lastPos = 0;
    forEachRun(layout, p, data.size(), length, [&](qint64, qint64 pos, qint64 count) {
        lastPos = std::max(lastPos, pos + count - 1);
    });
    // Bytes past the end would lengthen the file with a gap of zeros inside its blocks.
    if (lastPos > length)
        return file.refuse(kPastEndOfFile);
    bool ok = true;
    QByteArray run;
    forEachRun(layout, p, data.size(), length, [&](qint64 i, qint64 pos, qint64 count) {
        run.resize(count);
        for (qint64 k = 0; k < count; ++k)
            run[k] = data.at(i + 2 * k);
        // After a failed write the later runs are skipped, but those already written stay in the
        // file.
        ok = ok && file.write(pos, run);
    });
    return ok;
}

// Even positions fill the first half of a block, odd ones the second. p = 16387 gives block 1, q =
// 3, f = 8192 + 2 = 8194, and so 512 + 16384 + 8194 = 25090. p must be at least 1.
qint64 SmdFilePos(qint64 p)
{
    const qint64 block = (p - 1) / kSmdBlockSize;
    const qint64 q = p - kSmdBlockSize * block;
    const qint64 f = (q % 2 != 0) ? kSmdHalfBlock + (q + 1) / 2 : q / 2;
    return kSmdHeaderSize + kSmdBlockSize * block + f;
}

qint64 MdFilePos(qint64 p, qint64 fileLength)
{
    if (p % 2 == 0)
        return p / 2;
    return (p + 1) / 2 + fileLength / 2;
}

// Inverse of MdFilePos() for an even fileLength and q within the file: with 1024 bytes, q = 512
// gives 1024 and q = 513 gives 1026 - 1024 - 1 = 1.
qint64 MdToRomPos(qint64 q, qint64 fileLength)
{
    if (q <= fileLength / 2)
        return 2 * q;
    return 2 * q - fileLength - 1;
}

void deinterleaveSmdBlock(const char* in, char* out)
{
    // Offsets count from 0 here, so the odd ones are the even 1-based positions of SmdFilePos().
    const char* odd = in;
    const char* even = in + kSmdHalfBlock;
    int i = 0;
#if defined(__SSE2__)
    // kSmdHalfBlock is a whole number of vectors.
    for (; i + 16 <= kSmdHalfBlock; i += 16) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(even + i));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(odd + i));
        // The two unpacks alternate e0, o0, e1, o1, ..., making 32 plain bytes from 16 of each
        // half.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(e, o));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(e, o));
    }
#else
    for (; i < kSmdHalfBlock; ++i) {
        out[2 * i] = even[i];
        out[2 * i + 1] = odd[i];
    }
#endif
}

void interleaveSmdBlock(const char* in, char* out)
{
    char* odd = out;
    char* even = out + kSmdHalfBlock;
    int i = 0;
#if defined(__SSE2__)
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (; i + 16 <= kSmdHalfBlock; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        // The mask and the logical shift leave 0 to 255 in each 16-bit lane, so the saturating
        // pack changes no value. The low byte of a lane is the one at the even offset.
        const __m128i evens =
            _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        const __m128i odds = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(even + i), evens);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + i), odds);
    }
#else
    for (; i < kSmdHalfBlock; ++i) {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
#endif
}

bool DeinterleaveSmdBlock(QByteArray& block)
{
    if (block.size() != kSmdBlockSize)
        return false;
    // A separate buffer is needed because writing in place would overwrite bytes still to be read.
    char plain[kSmdBlockSize];
    deinterleaveSmdBlock(block.constData(), plain);
    std::memcpy(block.data(), plain, kSmdBlockSize);
    return true;
}

bool InterleaveSmdBlock(QByteArray& block)
{
    if (block.size() != kSmdBlockSize)
        return false;
    char smd[kSmdBlockSize];
    interleaveSmdBlock(block.constData(), smd);
    std::memcpy(block.data(), smd, kSmdBlockSize);
    return true;
}

QByteArray MakeSmdHeader(qint64 blocks, bool split)
{
    QByteArray header(kSmdHeaderSize, '\0');
    // The count has one byte: 255 is stored as it is, 256 or a negative count as 0. GetRomType()
    // compares later volumes with this header, so changing a byte here changes what it recognises.
    header[0] = char(blocks >= 0 && blocks < 256 ? blocks : 0);
    header[1] = 3;
    header[kSmdSplitFlagOffset] = split ? kSmdSplitFlag : char(0);
    header[8] = char(0xAA);
    header[9] = char(0xBB);
    header[10] = 6;
    return header;
}

QString GetFormatName(const QString& type)
{
    // Folding the case lets an extension such as "smd" match, which isImageType() would not
    // accept.
    const QString code = type.toUpper();
    if (code == kTypeBin)
        return QStringLiteral("Super Magic Drive Binary (BIN)");
    if (code == kTypeSmd)
        return QStringLiteral("Super Magic Drive Interleaved (SMD)");
    if (code == kTypeMd)
        return QStringLiteral("Multi Game Doctor (MD)");
    if (code == kTypeSplitFirst || code == kTypeSplitLater)
        return QStringLiteral("Splitted Super Magic Drive Interleaved (SMD)");
    return QStringLiteral("No rom");
}

} // namespace quillon::cart
