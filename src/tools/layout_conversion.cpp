#include "tools/layout_conversion.h"

#include "cart/rom_layout.h"
#include "platform/text_rules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon::tools {

namespace {

using cart::kSmdBlockSize;
using cart::kSmdHeaderSize;

qint64 wholeBlocksFor(qint64 bytes)
{
    return bytes <= 0 ? 0 : (bytes + kSmdBlockSize - 1) / kSmdBlockSize;
}

// In MD order the bytes of the odd plain offsets come first (n \ 2 of them), then those of the
// even offsets: plain byte 2i is MD byte half + i, plain byte 2i + 1 is MD byte i.

// Plain pairs into their two halves: evens[i] = in[2i], odds[i] = in[2i + 1].
void splitPairs(const char* in, qint64 pairs, char* evens, char* odds)
{
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (; i + 16 <= pairs; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(evens + i),
                         _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(odds + i),
                         _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
#endif
    for (; i < pairs; ++i) {
        evens[i] = in[2 * i];
        odds[i] = in[2 * i + 1];
    }
}

// The two halves back into pairs: out[2i] = evens[i], out[2i + 1] = odds[i].
void joinPairs(const char* evens, const char* odds, qint64 pairs, char* out)
{
    qint64 i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= pairs; i += 16) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(evens + i));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(odds + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(e, o));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(e, o));
    }
#endif
    for (; i < pairs; ++i) {
        out[2 * i] = evens[i];
        out[2 * i + 1] = odds[i];
    }
}

// Plain bytes [offset, offset + n) of an MD image of size bytes, offset even, into plain.
void plainFromMdRange(const char* md, qint64 size, qint64 offset, qint64 n, char* plain)
{
    const qint64 half = size / 2;
    joinPairs(md + half + offset / 2, md + offset / 2, n / 2, plain);
    if (n % 2 != 0)
        plain[n - 1] = md[half + (offset + n - 1) / 2];
}

// The same the other way: plain bytes [offset, offset + n) to their MD places.
void mdFromPlainRange(const char* plain, qint64 size, qint64 offset, qint64 n, char* md)
{
    const qint64 half = size / 2;
    splitPairs(plain, n / 2, md + half + offset / 2, md + offset / 2);
    if (n % 2 != 0)
        md[half + (offset + n - 1) / 2] = plain[n - 1];
}

// The cartridge data of the source in plain order, one block at a time.
class PlainSource
{
public:
    PlainSource(const platform::BinaryFile& file, const QString& type) : m_file(file), m_type(type)
    {
        const qint64 length = file.length();
        if (type == cart::kTypeSmd)
            m_size = wholeBlocksFor(length - kSmdHeaderSize) * kSmdBlockSize;
        else
            m_size = std::max<qint64>(0, length);
        m_blocks = wholeBlocksFor(m_size);
    }

    qint64 size() const { return m_size; }
    qint64 blocks() const { return m_blocks; }

    // MD images are read whole before the first block: each block takes bytes of both halves.
    bool prepare(QString& error)
    {
        if (m_type != cart::kTypeMd)
            return true;
        m_md = QByteArray(m_size, Qt::Uninitialized);
        if (m_file.readInto(1, m_md.data(), m_size) != m_size) {
            error = readError();
            return false;
        }
        return true;
    }

    // Block k (from 0) into block; answers its length (16384, or less for the last block of a
    // plain or MD source), -1 on a read error.
    qint64 read(qint64 k, char* block, QString& error)
    {
        const qint64 offset = k * kSmdBlockSize;
        const qint64 n = std::min(kSmdBlockSize, m_size - offset);
        if (m_type == cart::kTypeMd) {
            plainFromMdRange(m_md.constData(), m_size, offset, n, block);
            return n;
        }
        if (m_type == cart::kTypeBin) {
            if (m_file.readInto(1 + offset, block, n) != n) {
                error = readError();
                return -1;
            }
            return n;
        }
        // SMD: a block cut short at the end of the file reads as zero bytes past it.
        char smd[kSmdBlockSize];
        const qint64 got = m_file.readInto(kSmdHeaderSize + 1 + offset, smd, kSmdBlockSize);
        if (got < 0) {
            error = readError();
            return -1;
        }
        std::memset(smd + got, 0, size_t(kSmdBlockSize - got));
        cart::deinterleaveSmdBlock(smd, block);
        return kSmdBlockSize;
    }

private:
    QString readError() const
    {
        const QString e = m_file.errorString();
        return e.isEmpty() ? QStringLiteral("The file could not be read: ") + m_file.path() : e;
    }

    const platform::BinaryFile& m_file;
    QString m_type;
    qint64 m_size = 0;
    qint64 m_blocks = 0;
    QByteArray m_md;
};

// The target in its layout, fed with plain blocks. BIN and SMD output goes to the file a run of
// blocks at a time: a few large writes cost less than a write per block, above all at the
// offsets after the SMD header, which are not whole pages.
class LayoutTarget
{
public:
    LayoutTarget(platform::BinaryFile& file, const QString& type, qint64 plainSize)
        : m_file(file), m_type(type), m_plainSize(plainSize)
    {
        if (type == cart::kTypeMd)
            m_md = QByteArray(plainSize, ' ');
        else
            m_staged.reserve(kStagedBytes);
    }

    bool begin(qint64 blocks, const ConversionSteps& steps)
    {
        if (m_type != cart::kTypeSmd)
            return true;
        if (!m_file.write(1, cart::MakeSmdHeader(blocks, false)))
            return false;
        m_next = kSmdHeaderSize + 1;
        if (steps.headerWritten)
            steps.headerWritten();
        return true;
    }

    bool put(qint64 k, char* block, qint64 n)
    {
        if (m_type == cart::kTypeMd) {
            mdFromPlainRange(block, m_plainSize, k * kSmdBlockSize, n, m_md.data());
            return true;
        }
        char* out = stage(m_type == cart::kTypeSmd ? kSmdBlockSize : n);
        if (!out)
            return false;
        if (m_type == cart::kTypeSmd) {
            std::memset(block + n, 0, size_t(kSmdBlockSize - n));
            cart::interleaveSmdBlock(block, out);
        } else {
            std::memcpy(out, block, size_t(n));
        }
        return true;
    }

    bool finish()
    {
        if (m_type == cart::kTypeMd)
            return m_file.write(1, m_md);
        return flush();
    }

private:
    static constexpr qint64 kStagedBytes = 16 * kSmdBlockSize;

    // Room for n more bytes of output, after writing out what is staged when it is full;
    // nullptr when that write fails.
    char* stage(qint64 n)
    {
        if (m_staged.size() + n > kStagedBytes && !flush())
            return nullptr;
        const qsizetype at = m_staged.size();
        m_staged.resize(at + n);
        return m_staged.data() + at;
    }

    bool flush()
    {
        if (m_staged.isEmpty())
            return true;
        if (!m_file.write(m_next, m_staged))
            return false;
        m_next += m_staged.size();
        m_staged.resize(0);
        return true;
    }

    platform::BinaryFile& m_file;
    QString m_type;
    qint64 m_plainSize;
    qint64 m_next = 1;
    QByteArray m_md;
    QByteArray m_staged;
};

int percentOf(double done, double whole)
{
    if (whole <= 0)
        return 100;
    return int(std::min<qint64>(100, platform::text_rules::RoundHalfEven(done / whole * 100.0)));
}

QString writeError(const platform::BinaryFile& target)
{
    const QString e = target.errorString();
    return e.isEmpty() ? QStringLiteral("The file could not be written: ") + target.path() : e;
}

} // namespace

QString conversionTargetType(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == kExtBin)
        return cart::kTypeBin;
    if (ext == kExtSmd)
        return cart::kTypeSmd;
    if (ext == kExtMd)
        return cart::kTypeMd;
    return {};
}

QString conversionTargetPath(const QString& sourcePath, const QString& extension)
{
    const qsizetype slash = sourcePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = sourcePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? sourcePath.left(dot) : sourcePath;
    return stem + QLatin1Char('.') + extension;
}

bool ConvertRom(const platform::BinaryFile& source, const QString& sourceType,
                const QString& targetExtension, platform::BinaryFile& target,
                const ConversionSteps& steps, QString* error)
{
    QString failure;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString targetType = conversionTargetType(targetExtension);
    const bool known =
        sourceType == cart::kTypeBin || sourceType == cart::kTypeSmd || sourceType == cart::kTypeMd;
    if (!known || targetType.isEmpty() || targetType == sourceType)
        return fail(QStringLiteral("No conversion from ") + sourceType + QStringLiteral(" to ") +
                    targetExtension);

    PlainSource in(source, sourceType);
    if (!in.prepare(failure))
        return fail(failure);
    LayoutTarget out(target, targetType, in.size());
    if (!out.begin(in.blocks(), steps))
        return fail(writeError(target));

    // From SMD to plain the percentage counts file positions, the other ways blocks.
    const bool byFilePosition = sourceType == cart::kTypeSmd && targetType == cart::kTypeBin;
    const double length = double(source.length());
    char block[kSmdBlockSize];
    for (qint64 k = 0; k < in.blocks(); ++k) {
        const qint64 n = in.read(k, block, failure);
        if (n < 0)
            return fail(failure);
        if (!out.put(k, block, n))
            return fail(writeError(target));
        if (steps.progress) {
            const qint64 done = (k + 1) * kSmdBlockSize;
            int percent = byFilePosition ? percentOf(double(kSmdHeaderSize + 1 + done), length)
                                         : percentOf(double(done), double(in.size()));
            if (k + 1 == in.blocks())
                percent = 100;
            steps.progress(percent);
        }
    }
    if (!out.finish())
        return fail(writeError(target));
    if (in.blocks() == 0 && steps.progress)
        steps.progress(100);
    return true;
}

QByteArray plainFromMd(const QByteArray& md)
{
    QByteArray plain(md.size(), Qt::Uninitialized);
    plainFromMdRange(md.constData(), md.size(), 0, md.size(), plain.data());
    return plain;
}

} // namespace quillon::tools
