#include "tools/layout_conversion.h"

#include "cart/rom_layout.h"
#include "platform/text_rules.h"

#include <algorithm>
#include <cstring>

namespace quillon::tools {

namespace {

using cart::kSmdBlockSize;
using cart::kSmdHeaderSize;

qint64 wholeBlocksFor(qint64 bytes)
{
    return bytes <= 0 ? 0 : (bytes + kSmdBlockSize - 1) / kSmdBlockSize;
}

// Moves plain byte o of an image of n bytes to its MD offset, or back.
// Odd offsets fill the first n \ 2 bytes, even offsets the rest.
inline qint64 mdOffset(qint64 o, qint64 half)
{
    return (o % 2 != 0) ? (o - 1) / 2 : half + o / 2;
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

    // MD images are taken whole before the first block.
    bool prepare(QString& error)
    {
        if (m_type != cart::kTypeMd)
            return true;
        QByteArray md(m_size, Qt::Uninitialized);
        if (m_file.readInto(1, md.data(), m_size) != m_size) {
            error = readError();
            return false;
        }
        m_plain = plainFromMd(md);
        return true;
    }

    // Block k (from 0) into block; answers its length (16384, or less for the last block of a
    // plain or MD source), -1 on a read error.
    qint64 read(qint64 k, char* block, QString& error)
    {
        const qint64 offset = k * kSmdBlockSize;
        const qint64 n = std::min(kSmdBlockSize, m_size - offset);
        if (m_type == cart::kTypeMd) {
            std::memcpy(block, m_plain.constData() + offset, size_t(n));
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
    QByteArray m_plain;
};

// The target in its layout, fed with plain blocks.
class LayoutTarget
{
public:
    LayoutTarget(platform::BinaryFile& file, const QString& type, qint64 plainSize)
        : m_file(file), m_type(type), m_plainSize(plainSize)
    {
        if (type == cart::kTypeMd)
            m_md = QByteArray(plainSize, ' ');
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
            const qint64 half = m_plainSize / 2;
            const qint64 base = k * kSmdBlockSize;
            char* out = m_md.data();
            for (qint64 i = 0; i < n; ++i)
                out[mdOffset(base + i, half)] = block[i];
            return true;
        }
        if (m_type == cart::kTypeSmd) {
            std::memset(block + n, 0, size_t(kSmdBlockSize - n));
            char smd[kSmdBlockSize];
            cart::interleaveSmdBlock(block, smd);
            return append(smd, kSmdBlockSize);
        }
        return append(block, n);
    }

    bool finish()
    {
        if (m_type == cart::kTypeMd)
            return m_file.write(1, m_md);
        return true;
    }

private:
    bool append(const char* data, qint64 n)
    {
        if (!m_file.write(m_next, data, n))
            return false;
        m_next += n;
        return true;
    }

    platform::BinaryFile& m_file;
    QString m_type;
    qint64 m_plainSize;
    qint64 m_next = 1;
    QByteArray m_md;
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
    const qint64 n = md.size();
    const qint64 half = n / 2;
    QByteArray plain(n, Qt::Uninitialized);
    const char* in = md.constData();
    char* out = plain.data();
    for (qint64 o = 0; o < n; ++o)
        out[o] = in[mdOffset(o, half)];
    return plain;
}

} // namespace quillon::tools
