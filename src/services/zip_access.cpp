#include "services/zip_access.h"

#include "cart/string_helpers.h"
#include "platform/unzip_library.h"
#include "platform/user_dialogs.h"

#include <QFile>
#include <QListWidget>
#include <QPointer>

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quillon::services {

namespace {

constexpr int kNameListSize = 100;
constexpr int kRequiredVersion = 532;

// The include and exclude lists handed to the library: texts, then a null entry.
struct ZipNameList
{
    std::array<QByteArray, kNameListSize> texts;
    std::array<const char*, kNameListSize> entries{};

    // False when the names do not fit with their closing null entry.
    bool fill(const QStringList& names)
    {
        if (names.size() >= kNameListSize)
            return false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            texts[i] = names[i].toUtf8();
            entries[i] = texts[i].constData();
        }
        entries[names.size()] = nullptr;
        return true;
    }
};

ZipNameList& includeList()
{
    static ZipNameList list;
    return list;
}

ZipNameList& excludeList()
{
    static ZipNameList list;
    return list;
}

struct MemberList
{
    QPointer<QListWidget> list;
    std::function<bool()> orderByName;
};

MemberList& boundList()
{
    static MemberList bound;
    return bound;
}

bool addToListFlag = false;
// While set, listed names go here instead of into the bound list.
QStringList* collectedNames = nullptr;

// The text after the last "." (all of s without one).
QString extensionOf(const QString& s)
{
    return s.mid(cart::InStrLast(s, QStringLiteral(".")));
}

template <typename EntryAt>
int insertPosition(int count, EntryAt entryAt, const QString& name, bool byName)
{
    auto sortsAfter = [&](int i) { return cart::textCompare(entryAt(i), name) > 0; };
    if (byName) {
        for (int i = 0; i < count; ++i)
            if (sortsAfter(i))
                return i;
        return count;
    }
    const QString ext = extensionOf(name);
    auto sameExtension = [&](int i) {
        return QString::compare(extensionOf(entryAt(i)), ext, Qt::CaseInsensitive) == 0;
    };
    int i = 0;
    while (i < count && !sameExtension(i))
        ++i;
    while (i < count && sameExtension(i) && !sortsAfter(i))
        ++i;
    return i;
}

// The bound list's order during one listing. When the list is already in the order that the
// insertion rule keeps (sorted by name; or contiguous extension groups, sorted inside), the
// position is found by binary search with the same result as the walk; otherwise by the walk.
class ListOrder
{
public:
    ListOrder(QListWidget* list, bool byName) : m_list(list), m_byName(byName)
    {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->item(i)->text());
        m_usable = byName ? takeSorted(entries) : takeGroups(entries);
    }

    int position(const QString& name)
    {
        if (!m_usable || m_list->count() != m_count)
            return insertPosition(
                m_list->count(), [this](int i) { return m_list->item(i)->text(); }, name, m_byName);
        ++m_count;
        if (m_byName)
            return insertSorted(m_names, name);
        const QString key = extensionOf(name).toCaseFolded();
        auto found = m_groupOf.constFind(key);
        if (found == m_groupOf.constEnd()) {
            m_groupOf.insert(key, int(m_groups.size()));
            m_groups.push_back({name});
            return m_count - 1;
        }
        int start = 0;
        for (int g = 0; g < *found; ++g)
            start += int(m_groups[g].size());
        return start + insertSorted(m_groups[*found], name);
    }

private:
    QListWidget* m_list;
    bool m_byName;
    bool m_usable = false;
    int m_count = 0;
    QStringList m_names;
    std::vector<QStringList> m_groups;
    QHash<QString, int> m_groupOf;

    static bool sorted(const QStringList& names)
    {
        for (qsizetype i = 1; i < names.size(); ++i)
            if (cart::textCompare(names[i - 1], names[i]) > 0)
                return false;
        return true;
    }
    // Inserts name after every entry that does not sort after it; answers its index.
    static int insertSorted(QStringList& names, const QString& name)
    {
        const auto at = std::upper_bound(
            names.begin(), names.end(), name,
            [](const QString& a, const QString& b) { return cart::textCompare(a, b) < 0; });
        const int index = int(at - names.begin());
        names.insert(index, name);
        return index;
    }
    bool takeSorted(const QStringList& entries)
    {
        m_names = entries;
        m_count = int(entries.size());
        return sorted(entries);
    }
    bool takeGroups(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            const QString key = extensionOf(entry).toCaseFolded();
            const bool continues =
                !m_groups.empty() && extensionOf(m_groups.back().back()).toCaseFolded() == key;
            if (!continues) {
                if (m_groupOf.contains(key))
                    return false;
                m_groupOf.insert(key, int(m_groups.size()));
                m_groups.emplace_back();
            }
            m_groups.back().append(entry);
        }
        m_count = int(entries.size());
        for (const QStringList& group : m_groups)
            if (!sorted(group))
                return false;
        return true;
    }
};

ListOrder* activeOrder = nullptr;

bool runUnzip(const QString& archive, const QStringList& parts, const QString& folder, bool extract,
              bool addToList)
{
    addToListFlag = addToList;
    if (!includeList().fill(parts))
        return false;
    excludeList().fill({});
    MemberList& bound = boundList();
    std::optional<ListOrder> order;
    if (!extract && addToList && !collectedNames && bound.list) {
        order.emplace(bound.list, !bound.orderByName || bound.orderByName());
        activeOrder = &*order;
    }
    const long result = CallUnzipDll(archive, folder, extract ? 0 : 1, long(parts.size()), 0);
    activeOrder = nullptr;
    return result <= 0;
}

} // namespace

bool UnzipFiles(const QString& archive, const QString& patterns, const QString& folder,
                bool extract, bool addToList)
{
    return runUnzip(archive, patterns.split(QLatin1Char(';')), folder, extract, addToList);
}

bool ZipExtractMember(const QString& archive, const QString& member, const QString& folder)
{
    return runUnzip(archive, {member}, folder, true, false);
}

bool IsSafeMemberName(const QString& member)
{
    if (member.isEmpty() || member.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : member.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool ZipListMembers(const QString& archive, const QString& patterns, QStringList& names)
{
    names.clear();
    collectedNames = &names;
    const bool ok = UnzipFiles(archive, patterns, QString(), false, true);
    collectedNames = nullptr;
    return ok;
}

long CallUnzipDll(const QString& archive, const QString& folder, int listOnly, long includeCount,
                  long excludeCount)
{
    const QByteArray archivePath = QFile::encodeName(archive);
    const QByteArray folderPath = QFile::encodeName(folder);

    platform::DCL dcl;
    dcl.nvflag = listOnly;
    dcl.noflag = 1;
    dcl.C_flag = 1;
    dcl.lpszZipFN = archivePath.constData();
    dcl.lpszExtractDir = folderPath.constData();

    platform::USERFUNCTIONS functions;
    functions.print = FunctionAddress(&ZipPrintCallback);
    functions.replace = FunctionAddress(&ZipReplaceCallback);
    functions.SendApplicationMessage = FunctionAddress(&ZipMemberCallback);

    return platform::windll_unzip(int(includeCount), includeList().entries.data(),
                                  int(excludeCount), excludeList().entries.data(), &dcl,
                                  &functions);
}

int UnzipVersionNumber(uint8_t major, uint8_t minor, uint8_t patch)
{
    return major * 100 + minor * 10 + patch;
}

bool CheckUnzipDllVersion()
{
    platform::UzpVer2 version;
    const platform::UnzipCallError error = platform::UzpVersion2(version);
    if (error.number == platform::kErrFileNotFound || error.number == platform::kErrDllLoad) {
        platform::MsgBox(QStringLiteral("Info-ZIP unzipping DLL not found! Please visit "
                                        "Quillon's homepage and download it!"),
                         platform::kMsgInformation);
        return true;
    }
    if (error.failed())
        platform::MsgBox(error.description, platform::kMsgCritical,
                         QStringLiteral("Error number ") + QString::number(error.number));
    return UnzipVersionNumber(version.windll.major, version.windll.minor, version.windll.patch) >=
           kRequiredVersion;
}

int ZipPrintCallback(const char*, uint32_t)
{
    return 0;
}

int ZipReplaceCallback(const char*)
{
    return platform::kReplaceAll;
}

void ZipMemberCallback(uint64_t, uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, char, const char* name, const char*, uint32_t, char)
{
    if (!addToListFlag || !name)
        return;
    const QString text = QString::fromUtf8(name);
    if (collectedNames) {
        collectedNames->append(text);
        return;
    }
    MemberList& bound = boundList();
    if (!bound.list)
        return;
    QListWidget* list = bound.list;
    int position;
    if (activeOrder) {
        position = activeOrder->position(text);
    } else {
        const bool byName = !bound.orderByName || bound.orderByName();
        position = insertPosition(
            list->count(), [list](int i) { return list->item(i)->text(); }, text, byName);
    }
    list->insertItem(position, text);
}

void bindZipMemberList(QListWidget* list, std::function<bool()> orderByName)
{
    boundList().list = list;
    boundList().orderByName = list ? std::move(orderByName) : std::function<bool()>();
}

int zipInsertPosition(const QStringList& entries, const QString& name, bool byName)
{
    return insertPosition(
        int(entries.size()), [&entries](int i) { return entries.at(i); }, name, byName);
}

} // namespace quillon::services
