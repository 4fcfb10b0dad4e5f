#include "services/header_checks.h"

#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/file_change_set.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/settings_store.h"

#include <functional>

namespace quillon::services {

namespace {

using platform::BinaryFile;

const QString kCartridgeSection = QStringLiteral("Cartridge");

// Cartridge offset 0x1A0 (ROM start, then ROM end) as a 1-based logical position.
constexpr qint64 kRomRangePos = 0x1A0 + 1;
// The intro search reads this many cartridge bytes.
constexpr qint64 kIntroSearchBytes = 16384;

// Makes a repair of the image at path on a copy of it and then in the file itself, all of it or
// nothing; a failure is told.
bool repair(const QString& path, const std::function<bool(BinaryFile&)>& change)
{
    platform::FileChangeSet set;
    BinaryFile* image = set.edit(path);
    const bool changed = image && change(*image);
    if (changed && set.commit())
        return true;
    platform::MsgBox(
        platform::writeFailure(path, changed || !image ? set.errorString() : image->errorString()),
        platform::kMsgCritical);
    return false;
}

bool wholeBlocks(qint64 length)
{
    return length >= 0 && length % cart::kSmdBlockSize == 0;
}

bool sizeTestPasses(const QString& type, qint64 length)
{
    if (cart::isInterleavedType(type))
        return wholeBlocks(length - cart::kSmdHeaderSize);
    return wholeBlocks(length);
}

void showInvalidSizeWarning(const QString& entryName, QWidget* owner)
{
    const QString key = entryName + kShutUpSuffix;
    if (platform::text_rules::Val(GetSetting(kCartridgeSection, key, QStringLiteral("0"))) == 1)
        return;
    ThreeButtonQuestion q;
    q.title = QStringLiteral("Warning!");
    q.text = QStringLiteral(
        "This ROM has an unfixable error (invalid rom size), and probably will not work right.");
    q.buttons[0].caption = QStringLiteral("&Ok");
    q.buttons[1].visible = false;
    q.buttons[2].caption = QStringLiteral("&Shut Up!");
    if (AskThreeButtons(q, owner) == platform::kAnswerCancel)
        SaveSetting(kCartridgeSection, key, QStringLiteral("1"));
}

QByteArray expectedHeader(int volume, int count, qint64 length, const QString& type)
{
    const qint64 blocks = length / cart::kSmdBlockSize;
    if (type == cart::kTypeSmd)
        return cart::MakeSmdHeader(blocks, false);
    // The first volume carries the split flag also when it is the only one; of the others,
    // every one but the last does. Each is compared with the header for its own length, so a
    // set of unequal volumes is never given a wrong block count.
    return cart::MakeSmdHeader(blocks, volume == 1 || volume < count);
}

QString volumeSuffix(int volume, int count)
{
    return count > 1 ? QStringLiteral(" (volume %1)").arg(volume) : QString();
}

// Compares one volume's header and repairs it on request; agreed carries a Yes over to the
// later volumes. False when a repair could not be written.
bool checkVolume(BinaryFile& volume, int v, int count, const QString& type, bool readOnly,
                 bool& agreed)
{
    const QByteArray expected = expectedHeader(v, count, volume.length(), type);
    if (volume.read(1, cart::kSmdHeaderSize) == expected)
        return true;
    if (readOnly || !volume.isWritable()) {
        platform::MsgBox(QStringLiteral("The embedded SMD header is corrupt, but you can't fix "
                                        "it while this file is read-only!") +
                             volumeSuffix(v, count),
                         platform::kMsgCritical);
        return true;
    }
    if (!agreed) {
        const QString question =
            QStringLiteral("The embedded SMD header is corrupt!\nDo you want to fix it?") +
            volumeSuffix(v, count);
        agreed = platform::MsgBox(question, platform::kMsgYesNoQuestion) == platform::kAnswerYes;
        if (!agreed)
            return true;
    }
    return repair(volume.path(), [&](BinaryFile& image) { return image.write(1, expected); });
}

// Opens a volume for writing where it can, else for reading (then it counts as read-only).
bool openVolume(BinaryFile& file, const QString& path)
{
    return file.open(path, BinaryFile::Mode::ReadWrite) || file.open(path, BinaryFile::Mode::Read);
}

bool checkSplitSet(BinaryFile& file, const QString& type, bool readOnly)
{
    const QString selected = file.path();
    const BinaryFile::Mode mode = file.mode();
    const int count = cart::CountSplitVolumes(selected);
    if (count == 0)
        return true;
    bool ok = true;
    bool agreed = false;
    for (int v = 1; v <= count; ++v) {
        if (!openVolume(file, cart::splitVolumePath(selected, v))) {
            ok = false;
            break;
        }
        ok = checkVolume(file, v, count, type, readOnly, agreed) && ok;
    }
    file.open(selected, mode);
    return ok;
}

bool hasIntroCredits(const BinaryFile& file, const QString& type)
{
    return cart::ReadRomBytes(file, 1, kIntroSearchBytes, type).toUpper().contains("BY");
}

// Where cutting the file to h cartridge bytes keeps the image whole: the file length to cut to,
// or -1. A plain image keeps its first h bytes; an interleaved one whole 16 KB blocks behind its
// header. Never below the header itself.
qint64 truncatedLength(const QString& type, qint64 h)
{
    if (type == cart::kTypeBin && h >= 0x200)
        return h;
    if (type == cart::kTypeSmd && h > 0 && wholeBlocks(h))
        return cart::kSmdHeaderSize + h;
    return -1;
}

QByteArray romRangeBytes(qint64 size)
{
    const quint32 end = quint32(size - 1);
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((end >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

} // namespace

bool CheckSmdHeaders(BinaryFile& file, const QString& entryName, bool readOnly, QWidget* owner)
{
    const QString type = cart::GetRomType(file);
    if (type == cart::kTypeNoRom)
        return true;
    if (!sizeTestPasses(type, file.length())) {
        showInvalidSizeWarning(entryName, owner);
        return true;
    }
    readOnly = readOnly || !file.isWritable();
    if (type == cart::kTypeSmd) {
        bool agreed = false;
        return checkVolume(file, 1, 1, type, readOnly, agreed);
    }
    if (type == cart::kTypeSplitFirst || type == cart::kTypeSplitLater)
        return checkSplitSet(file, type, readOnly);
    return true;
}

bool CheckRomSizeAgainstHeader(BinaryFile& file, bool readOnly, QWidget* owner)
{
    const QString type = cart::GetRomType(file);
    qint64 s = 0;
    if (type == cart::kTypeSmd)
        s = file.length() - cart::kSmdHeaderSize;
    else if (type == cart::kTypeSplitFirst)
        s = cart::GetSplitSetSize(file.path()) - cart::kSmdHeaderSize;
    else if (type == cart::kTypeBin || type == cart::kTypeMd)
        s = file.length();
    else
        return true; // no image, or a later volume without a header of its own
    const qint64 h = cart::GetHeaderRomSize(file);
    if (h == s)
        return true;

    readOnly = readOnly || !file.isWritable();
    const QString readOnlyText =
        QStringLiteral("ROM size is wrong! But you can't fix it while it's read-only!");
    const qint64 cutTo = truncatedLength(type, h);
    ThreeButtonQuestion q;
    q.buttons[0].caption = QStringLiteral("&Fix header");
    q.buttons[1].caption = QStringLiteral("&Truncate");
    q.buttons[0].enabled = q.buttons[1].enabled = !readOnly;
    if (h < s) {
        q.title = QStringLiteral("Error!");
        if (readOnly)
            q.text = readOnlyText;
        else if (hasIntroCredits(file, type))
            q.text = QStringLiteral("ROM size is wrong! This ROM probably has an intro or trainer, "
                                    "i advise to fix the header. Do you want to:");
        else
            q.text = QStringLiteral("ROM size is wrong! This ROM can be destroyed if you "
                                    "truncate it. Do you want to:");
        q.buttons[1].visible = cutTo >= 0;
    } else {
        q.text = readOnly ? readOnlyText
                          : QStringLiteral("The ROM is shorter than it should be, according to "
                                           "the header. One of them is probably corrupt. Do you "
                                           "want to:");
        q.buttons[1].visible = readOnly && cutTo >= 0; // shown disabled for a read-only file
    }

    const int answer = AskThreeButtons(q, owner);
    if (readOnly)
        return true;
    if (answer == platform::kAnswerYes)
        return repair(file.path(), [&](BinaryFile& image) {
            return cart::WriteRomBytes(romRangeBytes(s), image, kRomRangePos, type);
        });
    if (answer == platform::kAnswerNo && q.buttons[1].visible)
        return repair(file.path(), [&](BinaryFile& image) { return image.truncate(cutTo); });
    return true;
}

} // namespace quillon::services
