#include "services/file_helpers.h"

#include "cart/string_helpers.h"
#include "platform/process_folder.h"
#include "platform/vb_string.h"
#include "services/zip_access.h"
#include "widgets/window_under_cursor.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <vector>

namespace quillon::services {

namespace {

constexpr QChar kSep = QLatin1Char('/');
constexpr int kLastSplitVolume = 255;
constexpr char kZipSignature[] = {'P', 'K', 3, 4};

// The storage of path, or of its nearest existing folder when path does not exist yet.
QStorageInfo storageOf(const QString& path)
{
    QString probe = path;
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = platform::folderOf(probe);
        if (parent == probe)
            break;
        probe = parent;
    }
    return probe.isEmpty() ? QStorageInfo() : QStorageInfo(probe);
}

// The text from the last "." on, "" without one.
QString extensionKey(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// A name's place in the sort order (equal names share it) and its index in the input.
struct RankedName
{
    qsizetype rank;
    qsizetype index;
};

// Case-folded copies of texts, end to end, for a quick first sort.
class FoldedTexts
{
public:
    explicit FoldedTexts(qsizetype count)
    {
        m_start.reserve(count + 1);
        m_start.push_back(0);
    }

    void add(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // ASCII folds A to Z only.
            m_text.push_back(u < 0x80 ? (u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u)
                                      : char16_t(QChar::toCaseFolded(u)));
        }
        m_start.push_back(m_text.size());
    }

    std::u16string_view at(qsizetype i) const
    {
        return {m_text.data() + m_start[i], m_start[i + 1] - m_start[i]};
    }

private:
    std::vector<char16_t> m_text;
    std::vector<std::size_t> m_start;
};

// Ranks the names in the order of byName, checking each neighbouring pair with compare (a
// three-way comparison of two indices); false when byName does not ascend under compare.
template <typename Compare>
bool rankInOrder(const std::vector<qsizetype>& byName, Compare compare,
                 std::vector<RankedName>& items)
{
    qsizetype rank = 0;
    for (std::size_t k = 0; k < byName.size(); ++k) {
        if (k > 0) {
            const int order = compare(byName[k - 1], byName[k]);
            if (order > 0)
                return false;
            if (order < 0)
                ++rank;
        }
        items[byName[k]] = {rank, byName[k]};
    }
    return true;
}

qsizetype halfGap(qsizetype value)
{
    return platform::vb::RoundHalfEven(double(value) / 2.0);
}

bool isDigit(int code)
{
    return code >= '0' && code <= '9';
}

// Drops key presses that would type anything but digits.
class DigitsOnlyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : text) {
                int code = c.unicode();
                if (code < 0x20 || code == 0x7F)
                    continue; // control keys (Backspace, Ctrl+C, ...) are not typing
                DigitsOnlyKeyFilter(code);
                if (code == 0)
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString GetCurrentFolder(const QString& location)
{
    return location.endsWith(kSep) ? location : location + kSep;
}

QString GetDriveRoot(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(kSep))
        return {};
    const QStorageInfo storage = storageOf(path);
    if (!storage.isValid())
        return {};
    return platform::withTrailingSep(storage.rootPath());
}

void GetShortPath(const QString& longPath, QString& shortPath)
{
    shortPath.clear();
    if (longPath.isEmpty())
        return;
    const QString absolute = platform::absoluteFromProcessFolder(longPath);
    if (QFileInfo::exists(absolute))
        shortPath = absolute;
}

QString GetShortPath(const QString& longPath)
{
    QString shortPath;
    GetShortPath(longPath, shortPath);
    return shortPath;
}

qint64 GetDiskFreeBytes(const QString& root)
{
    const QStorageInfo storage = storageOf(root);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return std::max<qint64>(0, storage.bytesAvailable());
}

qint64 GetClusterSize(const QString& path)
{
    const QStorageInfo storage = storageOf(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return std::max(0, storage.blockSize());
}

bool IsZipArchive(const QString& path)
{
    // Only regular files: opening a FIFO or a device could block or have effects.
    if (!platform::FileOrDirExists(path, true))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray(kZipSignature, sizeof kZipSignature);
}

void SortByExtension(QStringList& names)
{
    const qsizetype n = names.size();
    if (n < 2)
        return;
    QStringList keys;
    keys.reserve(n);
    FoldedTexts foldedKeys(n);
    FoldedTexts foldedNames(n);
    for (const QString& name : names) {
        keys.append(extensionKey(name));
        foldedKeys.add(keys.constLast());
        foldedNames.add(name);
    }
    // Extension first; the name decides between equal extensions.
    auto compare = [&](qsizetype a, qsizetype b) {
        const int byExtension = cart::textCompare(keys.at(a), keys.at(b));
        return byExtension != 0 ? byExtension : cart::textCompare(names.at(a), names.at(b));
    };
    // Each name gets its rank in that order once; the passes on the ranks then make the very
    // exchanges that comparing the names would, ties included. The folded texts give that
    // order quickly; when a neighbouring pair disagrees with compare, a full sort decides.
    std::vector<qsizetype> byName(n);
    std::iota(byName.begin(), byName.end(), qsizetype(0));
    std::sort(byName.begin(), byName.end(), [&](qsizetype a, qsizetype b) {
        const int byExtension = foldedKeys.at(a).compare(foldedKeys.at(b));
        return byExtension != 0 ? byExtension < 0 : foldedNames.at(a) < foldedNames.at(b);
    });
    std::vector<RankedName> items(n);
    if (!rankInOrder(byName, compare, items)) {
        std::sort(byName.begin(), byName.end(),
                  [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
        rankInOrder(byName, compare, items);
    }
    for (qsizetype gap = halfGap(n); gap >= 1; gap = halfGap(gap)) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (qsizetype i = 0; i + gap < n; ++i) {
                if (items[i + gap].rank < items[i].rank) {
                    std::swap(items[i], items[i + gap]);
                    exchanged = true;
                }
            }
        }
    }
    QStringList sorted;
    sorted.reserve(n);
    for (const RankedName& item : items)
        sorted.append(names.at(item.index));
    names = std::move(sorted);
}

void ExtractSplitVolumes(const QString& file, const QString& folder, const QString& archive)
{
    const QString inside = platform::withTrailingSep(folder);
    const QString name = !inside.isEmpty() && file.startsWith(inside) ? file.mid(inside.size())
                                                                      : platform::fileNameOf(file);
    const QString base = name.left(cart::InStrLast(name, QStringLiteral(".")));
    for (int k = 2; k <= kLastSplitVolume; ++k) {
        if (!ZipExtractMember(archive, base + QString::number(k), folder))
            break;
    }
}

bool IsKeyPressed(int virtualKey)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
    switch (virtualKey) {
    case kVkShift:
        return down.testFlag(Qt::ShiftModifier);
    case kVkControl:
        return down.testFlag(Qt::ControlModifier);
    case kVkMenu:
        return down.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

QWidget* GetWindowUnderCursor()
{
    return widgets::windowUnderCursor();
}

void DigitsOnlyKeyFilter(int& keyAscii)
{
    if (!isDigit(keyAscii) && keyAscii != 8)
        keyAscii = 0;
}

void installDigitsOnlyFilter(QLineEdit* edit)
{
    if (edit)
        edit->installEventFilter(new DigitsOnlyFilter(edit));
}

bool IsHexText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f') || u == 8;
        if (!hex)
            return false;
    }
    return true;
}

void TruncateDecimals(double& value, int places)
{
    if (places < 0 || places > 9)
        return;
    qint32 factor = 1;
    for (int i = 0; i < places; ++i)
        factor *= 10;
    value = std::floor(value * factor) / factor;
}

} // namespace quillon::services
