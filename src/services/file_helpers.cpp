/*
 * Answers questions about paths and storage, recognises ZIP archives, orders names by extension,
 * extracts further split volumes and filters typed digits. The functions keep no state between
 * calls and tell failure by their result, such as "", 0 or -1. The storage questions all go
 * through storageOf, which also copes with paths not made yet. The sorts meet in extensionOrderOf,
 * which works out an order without moving the names.
 */
#include "services/file_helpers.h"

#include "cart/ranked_sort.h"

#include "cart/string_helpers.h"
#include "platform/process_folder.h"
#include "platform/text_rules.h"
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
// Listed as single characters so that no NUL is added and sizeof gives 4, the number of bytes
// IsZipArchive reads.
constexpr char kZipSignature[] = {'P', 'K', 3, 4};

// The storage of path, or of its nearest existing folder when path does not exist yet.
QStorageInfo storageOf(const QString& path)
{
    QString probe = path;
    // Climbs until something exists: for "/data/new/a.bin" with just "/data" present it tries the
    // file, "/data/new" and then "/data". A folder that is its own parent ends the walk, which
    // would otherwise not stop.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString parent = platform::folderOf(probe);
        if (parent == probe)
            break;
        probe = parent;
    }
    // A default QStorageInfo is not valid, which the callers test for.
    return probe.isEmpty() ? QStorageInfo() : QStorageInfo(probe);
}

bool isControlCode(char16_t code)
{
    return code < 0x20 || code == 0x7F;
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
    // Answering true swallows the key press before the edit sees it. Keys without text, such as
    // the arrows, pass the loop untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : text) {
                int code = c.unicode();
                if (isControlCode(char16_t(code)))
                    continue; // control keys (Backspace, Ctrl+C, ...) are not typing
                DigitsOnlyKeyFilter(code);
                // A typed NUL was already skipped as a control code, so 0 here means that the
                // filter refused the character.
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
    // An empty location gives "/", the root folder, so callers must rule that out where it
    // matters.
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
    // A control character cannot travel in an emulator's command line or in gen.ini (a line
    // break would start a new line there), so such a name has no short form.
    const auto isControl = [](QChar c) { return isControlCode(c.unicode()); };
    if (longPath.isEmpty() || std::any_of(longPath.begin(), longPath.end(), isControl))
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
    // FreeBytesIn answers -1 when it cannot ask; here that becomes 0, so unknown and full look the
    // same.
    return std::max<qint64>(0, FreeBytesIn(root));
}

qint64 FreeBytesIn(const QString& path)
{
    const QStorageInfo storage = storageOf(path);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

qint64 GetClusterSize(const QString& path)
{
    const QStorageInfo storage = storageOf(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    // blockSize is -1 when the size is unknown; callers get 0 for that too.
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
    // A file shorter than four bytes gives a shorter array and so compares unequal.
    return head == QByteArray(kZipSignature, sizeof kZipSignature);
}

// "game.tar.gz" gives ".gz" and "readme" gives "". The result is a view into name, whose text must
// outlive it.
QStringView extensionSortKey(QStringView name)
{
    // The text from the last "." on, "" without one.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : name.mid(dot);
}

namespace {

// The type order of names end to end in one buffer, from which both keys are read in one run.
std::vector<quint32> extensionOrderOf(const cart::TextColumn& names)
{
    const cart::KeyColumn keys = names.views();
    // Extension first; the name decides between equal extensions.
    cart::KeyColumn extensions;
    extensions.reserve(keys.size());
    for (const QStringView name : keys)
        extensions.push_back(extensionSortKey(name));
    // "b.md", "a.smd", "a.md" give the order 2, 0, 1: the two ".md" names by name, then ".smd".
    // Both key columns view the buffer of names, which must live until the sort is done.
    return cart::shellSortOrder({extensions, keys});
}

} // namespace

std::vector<quint32> ExtensionSortOrder(const std::vector<QStringView>& names)
{
    return extensionOrderOf(cart::TextColumn::copyOf(names));
}

std::vector<quint32> ExtensionSortOrderUtf8(const std::vector<QByteArrayView>& names)
{
    return extensionOrderOf(cart::TextColumn::copyOfUtf8(names));
}

void SortByExtension(QStringList& names)
{
    if (names.size() < 2)
        return;
    // The views point into the strings of names, so the order is complete before any string is
    // moved.
    cart::putInOrder(names, ExtensionSortOrder({names.cbegin(), names.cend()}));
}

QString ExtractSplitVolumes(const QString& file, const QString& folder, const QString& archive)
{
    const QString inside = platform::withTrailingSep(folder);
    const QString name = !inside.isEmpty() && file.startsWith(inside) ? file.mid(inside.size())
                                                                      : platform::fileNameOf(file);
    // The base keeps its dot, because the number is added straight to it: "game.1" gives "game."
    // and then "game.2".
    const QString base = name.left(cart::InStrLast(name, QStringLiteral(".")));
    QStringList volumes;
    for (int k = 2; k <= kLastSplitVolume; ++k)
        volumes << base + QString::number(k);
    QString failure;
    ExtractZipMembers(archive, volumes, folder,
                      [&failure](const QString&, const ZipExtraction& volume) {
                          // NotFound is the normal end of a set: with volumes 2 and 3 in the
                          // archive, the walk stops at 4 and the answer is "". Another failure
                          // stops it too, but leaves its message.
                          if (!volume.ok() && volume.failure != ZipFailure::NotFound)
                              failure = volume.message;
                          return volume.ok();
                      });
    return failure;
}

bool IsKeyPressed(int virtualKey)
{
    // The keyboard can be asked through a GUI application alone; under a plain QCoreApplication
    // the keys count as up.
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
    // The edit is the filter's parent and deletes it along with itself.
    if (edit)
        edit->installEventFilter(new DigitsOnlyFilter(edit));
}

// Signs, blanks and prefixes fail: "0x1F" is refused at the "x".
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
    // 10^9 still fits a qint32, 10^10 does not. Outside this range value stays as it is.
    if (places < 0 || places > 9)
        return;
    qint32 factor = 1;
    for (int i = 0; i < places; ++i)
        factor *= 10;
    // floor goes down, not towards zero: with one place 1.29 becomes 1.2, but -1.25 becomes -1.3.
    value = std::floor(value * factor) / factor;
}

} // namespace quillon::services
