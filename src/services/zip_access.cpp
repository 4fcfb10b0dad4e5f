#include "services/zip_access.h"

#include "cart/ranked_sort.h"
#include "cart/string_helpers.h"
#include "platform/posix_io.h"
#include "platform/unzip_library.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "widgets/entry_list.h"

#include <QDir>
#include <QFile>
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
    QPointer<widgets::EntryList> list;
    std::function<bool()> orderByName;
    ZipTypeGroups* groups = nullptr;
};

MemberList& boundList()
{
    static MemberList bound;
    return bound;
}

bool addToListFlag = false;
// While set, listed names go here instead of into the bound list.
QStringList* collectedNames = nullptr;

struct ListedMember
{
    QString name;
    qint64 size = 0; // uncompressed bytes, as the archive states them
    bool encrypted = false;
};
// While set, listed members go here instead of into the bound list.
std::vector<ListedMember>* collectedMembers = nullptr;

// errno of the last call's failed write.
int lastSystemError = 0;

std::function<qint64(const QString&)>& freeSpaceQuery()
{
    static std::function<qint64(const QString&)> query;
    return query;
}

qint64 freeBytesOf(const QString& folder)
{
    return freeSpaceQuery() ? freeSpaceQuery()(folder) : FreeBytesIn(folder);
}

const QString kNoLibraryNotice = QStringLiteral(
    "Info-ZIP unzipping DLL not found! Please visit Quillon's homepage and download it!");

QString unreadableMessage(const QString& archive)
{
    return QStringLiteral("The ZIP file %1 can't be read: it is damaged or holds invalid member "
                          "names!")
        .arg(QDir::toNativeSeparators(archive));
}

// What a listing that could not read the archive has to say; empty otherwise.
QString unreadableFor(long result, const QString& archive)
{
    if (result == platform::kUnzipBadArchive)
        return unreadableMessage(archive);
    if (result == platform::kUnzipNotLoaded)
        return kNoLibraryNotice;
    return QString();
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
    const QStringView ext = zipTypeExtension(name);
    auto sameExtension = [&](int i) {
        const QString entry = entryAt(i);
        return zipTypeExtension(entry).compare(ext, Qt::CaseInsensitive) == 0;
    };
    int i = 0;
    while (i < count && !sameExtension(i))
        ++i;
    while (i < count && sameExtension(i) && !sortsAfter(i))
        ++i;
    return i;
}

// The extension groups of type order, numbered in the order of their first member; the
// case-folded extension is found through a cache of the exact texts, as an archive repeats few.
class ExtensionGroups
{
public:
    int groupOf(const QString& name)
    {
        const QStringView ext = zipTypeExtension(name);
        auto exact = m_byText.constFind(ext);
        if (exact != m_byText.cend())
            return *exact;
        const QString folded = ext.toString().toCaseFolded();
        auto found = m_byFolded.constFind(folded);
        const int group = found != m_byFolded.cend() ? *found : int(m_folded.size());
        if (found == m_byFolded.cend()) {
            m_byFolded.insert(folded, group);
            m_folded.append(folded);
        }
        m_byText.insert(ext, group);
        return group;
    }

    const QString& folded(int group) const { return m_folded.at(group); }

private:
    // The views point into names that live as long as this object.
    QHash<QStringView, int> m_byText;
    QHash<QString, int> m_byFolded;
    QStringList m_folded;
};

// Where the groups of a list in type order lie, read from its rows.
ZipTypeGroups typeGroupsOf(const widgets::EntryList& list)
{
    ZipTypeGroups groups;
    ExtensionGroups numbering;
    QStringList texts;
    texts.reserve(list.count());
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.text(row));
    for (int row = 0; row < list.count(); ++row) {
        const QString& folded = numbering.folded(numbering.groupOf(texts.at(row)));
        auto found = groups.find(folded);
        if (found == groups.end())
            groups.insert(folded, {row, row + 1});
        else
            found->second = row + 1;
    }
    return groups;
}

// The members listed into the bound list during one listing, put in place when it ends. Each
// goes after every entry that does not sort after it, by name, or by type within the group of
// its extension (groups in the order of their first entry). Into a list already in that order
// (an empty one above all) this is one stable sort of the entries and then the members, so the
// order is found once and the members go in as few insertions as there are runs of them;
// otherwise each member goes in where the walk of the rule puts it.
class MemberBatch
{
public:
    MemberBatch(widgets::EntryList* list, bool byName, ZipTypeGroups* groups)
        : m_list(list), m_byName(byName), m_groups(groups)
    {
    }

    void add(QString&& name) { m_names.append(std::move(name)); }

    void insert()
    {
        if (!m_list)
            return;
        if (m_names.isEmpty()) {
            noteGroups();
            return;
        }
        const int existing = m_list->count();
        QStringList all;
        all.reserve(existing + m_names.size());
        for (int i = 0; i < existing; ++i)
            all.append(m_list->text(i));
        all.append(m_names);
        const std::vector<quint32> order = stableOrder(all);
        if (!keepsEntriesInOrder(order, existing)) {
            insertOneByOne();
            noteGroups();
            return;
        }
        if (!m_byName && m_groups) {
            // The rows of each group, from the members' places in the order.
            m_groups->clear();
            ExtensionGroups numbering;
            for (std::size_t k = 0; k < order.size(); ++k) {
                const QString& folded =
                    numbering.folded(numbering.groupOf(all.at(qsizetype(order[k]))));
                auto found = m_groups->find(folded);
                if (found == m_groups->end())
                    m_groups->insert(folded, {int(k), int(k) + 1});
                else
                    found->second = int(k) + 1;
            }
        }
        // Runs of consecutive members go in at once; the entries keep their rows.
        for (std::size_t k = 0; k < order.size();) {
            if (order[k] < quint32(existing)) {
                ++k;
                continue;
            }
            const int row = int(k);
            QStringList run;
            for (; k < order.size() && order[k] >= quint32(existing); ++k)
                run.append(std::move(all[qsizetype(order[k])]));
            m_list->insertItems(row, run);
        }
    }

private:
    // Indices of all in the insertion rule's order: stable by name, or by extension group and
    // then name.
    std::vector<quint32> stableOrder(const QStringList& all) const
    {
        const cart::KeyRanks byName = cart::rankByKeys({cart::KeyColumn(all.cbegin(), all.cend())});
        if (m_byName)
            return cart::stableOrder(byName);
        ExtensionGroups groups;
        cart::KeyRanks byGroup;
        byGroup.rank.reserve(std::size_t(all.size()));
        for (const QString& name : all) {
            const quint32 group = quint32(groups.groupOf(name));
            byGroup.rank.push_back(group);
            byGroup.distinct = std::max(byGroup.distinct, group + 1);
        }
        // By name, then stably by group: ordered by group and by name inside.
        const std::vector<quint32> nameOrder = cart::stableOrder(byName);
        cart::KeyRanks grouped;
        grouped.distinct = byGroup.distinct;
        grouped.rank.reserve(nameOrder.size());
        for (const quint32 index : nameOrder)
            grouped.rank.push_back(byGroup.rank[index]);
        std::vector<quint32> order = cart::stableOrder(grouped);
        for (quint32& at : order)
            at = nameOrder[at];
        return order;
    }

    // Whether the list's own entries stay in their order, so the list was in the rule's order.
    static bool keepsEntriesInOrder(const std::vector<quint32>& order, int existing)
    {
        quint32 next = 0;
        for (const quint32 index : order) {
            if (index >= quint32(existing))
                continue;
            if (index != next)
                return false;
            ++next;
        }
        return true;
    }

    void noteGroups()
    {
        if (!m_byName && m_groups)
            *m_groups = typeGroupsOf(*m_list);
    }

    void insertOneByOne()
    {
        for (const QString& name : std::as_const(m_names)) {
            const int position = insertPosition(
                m_list->count(), [this](int i) { return m_list->text(i); }, name, m_byName);
            m_list->insertItem(position, name);
        }
    }

    widgets::EntryList* m_list;
    bool m_byName;
    ZipTypeGroups* m_groups;
    QStringList m_names;
};

MemberBatch* activeBatch = nullptr;

// While set, the occurrences handed to the library with the include list of the current call.
const std::vector<uint32_t>* currentOccurrences = nullptr;

// The library's result for one call (0 success); occurrences, when given, has one entry per part.
long runUnzip(const QString& archive, const QStringList& parts, const QString& folder, bool extract,
              bool addToList, const std::vector<uint32_t>* occurrences = nullptr)
{
    addToListFlag = addToList;
    lastSystemError = 0;
    if (!includeList().fill(parts))
        return platform::kUnzipNotLoaded;
    excludeList().fill({});
    MemberList& bound = boundList();
    std::optional<MemberBatch> batch;
    if (!extract && addToList && !collectedNames && !collectedMembers && bound.list) {
        batch.emplace(bound.list, !bound.orderByName || bound.orderByName(), bound.groups);
        activeBatch = &*batch;
    }
    currentOccurrences = occurrences;
    const long result = CallUnzipDll(archive, folder, extract ? 0 : 1, long(parts.size()), 0);
    currentOccurrences = nullptr;
    activeBatch = nullptr;
    if (batch)
        batch->insert();
    return result;
}

// Every member of the archive with its stated size, in archive order; the library's result.
long listAllMembers(const QString& archive, std::vector<ListedMember>& members)
{
    members.clear();
    collectedMembers = &members;
    const long result = runUnzip(archive, {QStringLiteral("*")}, QString(), false, true);
    collectedMembers = nullptr;
    return result;
}

// The occurrence-th member of exactly that name; for the first, failing that, the first whose
// name matches without regard to case, as the extraction finds it.
const ListedMember* findMember(const std::vector<ListedMember>& members, const QString& name,
                               int occurrence)
{
    int seen = 0;
    for (const ListedMember& m : members)
        if (m.name == name && ++seen == occurrence)
            return &m;
    if (occurrence > 1)
        return nullptr;
    for (const ListedMember& m : members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

ZipExtraction failed(ZipFailure failure, const QString& message)
{
    return {failure, message};
}

// The failure of an extraction call, from the library's result.
ZipExtraction extractionFailure(long result, const QString& archive, const QString& member)
{
    switch (result) {
    case platform::kUnzipNoMatch:
        return failed(ZipFailure::NotFound,
                      QStringLiteral("%1 is not in the ZIP file!").arg(member));
    case platform::kUnzipBadArchive:
        return failed(ZipFailure::Unreadable, unreadableMessage(archive));
    case platform::kUnzipRefused:
        return failed(
            ZipFailure::BadName,
            QStringLiteral("%1 can't be extracted: its name leads out of the folder!").arg(member));
    case platform::kUnzipUnsupported:
        return failed(
            ZipFailure::Unsupported,
            QStringLiteral("%1 is packed with a method that can't be extracted!").arg(member));
    case platform::kUnzipBadData:
        return failed(ZipFailure::BadData,
                      QStringLiteral("%1 can't be extracted: its data in the ZIP file is damaged!")
                          .arg(member));
    case platform::kUnzipWriteFailed:
        if (lastSystemError != 0)
            return failed(ZipFailure::WriteFailed,
                          QStringLiteral("Error extracting %1: %2")
                              .arg(member, platform::systemReason(lastSystemError)));
        return failed(ZipFailure::WriteFailed, QStringLiteral("Error extracting %1!").arg(member));
    default:
        return failed(ZipFailure::NoLibrary, kNoLibraryNotice);
    }
}

// Extracts one member of an archive whose listing (the library's result and the members) is at
// hand.
ZipExtraction extractListed(const QString& archive, long listed,
                            const std::vector<ListedMember>& members, const QString& member,
                            const QString& folder, int occurrence)
{
    occurrence = std::max(occurrence, 1);
    if (listed == platform::kUnzipNotLoaded)
        return failed(ZipFailure::NoLibrary, kNoLibraryNotice);
    const ListedMember* found = findMember(members, member, occurrence);
    if (!found) {
        // A name that could not be read may be the one asked for.
        if (listed == platform::kUnzipBadArchive)
            return failed(ZipFailure::Unreadable, unreadableMessage(archive));
        return extractionFailure(platform::kUnzipNoMatch, archive, member);
    }
    if (found->encrypted)
        return failed(ZipFailure::Encrypted,
                      QStringLiteral("%1 is encrypted and can't be extracted!").arg(member));
    const qint64 free = freeBytesOf(folder);
    if (free >= 0 && found->size > free)
        return failed(ZipFailure::NoSpace,
                      QStringLiteral("Not enough free space to extract %1: it needs %2 bytes, and "
                                     "only %3 bytes are free!")
                          .arg(member, QString::number(found->size), QString::number(free)));
    const std::vector<uint32_t> occurrences{uint32_t(occurrence)};
    const long result = runUnzip(archive, {member}, folder, true, false, &occurrences);
    if (result <= 0)
        return {};
    return extractionFailure(result, archive, member);
}

} // namespace

bool UnzipFiles(const QString& archive, const QString& patterns, const QString& folder,
                bool extract, bool addToList, QString* unreadable)
{
    const long result =
        runUnzip(archive, patterns.split(QLatin1Char(';')), folder, extract, addToList);
    if (unreadable)
        *unreadable = unreadableFor(result, archive);
    return result <= 0;
}

ZipExtraction ExtractZipMember(const QString& archive, const QString& member, const QString& folder,
                               int occurrence)
{
    std::vector<ListedMember> members;
    const long listed = listAllMembers(archive, members);
    return extractListed(archive, listed, members, member, folder, occurrence);
}

void ExtractZipMembers(const QString& archive, const QStringList& members, const QString& folder,
                       const std::function<bool(const QString&, const ZipExtraction&)>& goOn)
{
    if (members.isEmpty())
        return;
    std::vector<ListedMember> listing;
    const long listed = listAllMembers(archive, listing);
    for (const QString& member : members) {
        if (!goOn(member, extractListed(archive, listed, listing, member, folder, 1)))
            return;
    }
}

bool ZipExtractMember(const QString& archive, const QString& member, const QString& folder)
{
    return ExtractZipMember(archive, member, folder).ok();
}

void setZipFreeSpaceQuery(std::function<qint64(const QString& folder)> query)
{
    freeSpaceQuery() = std::move(query);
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

bool ZipListMembers(const QString& archive, const QString& patterns, QStringList& names,
                    QString* unreadable)
{
    names.clear();
    collectedNames = &names;
    const bool ok = UnzipFiles(archive, patterns, QString(), false, true, unreadable);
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
    if (currentOccurrences && !currentOccurrences->empty())
        dcl.occurrences = currentOccurrences->data();

    platform::USERFUNCTIONS functions;
    functions.print = FunctionAddress(&ZipPrintCallback);
    functions.replace = FunctionAddress(&ZipReplaceCallback);
    functions.SendApplicationMessage = FunctionAddress(&ZipMemberCallback);

    const long result =
        platform::windll_unzip(int(includeCount), includeList().entries.data(), int(excludeCount),
                               excludeList().entries.data(), &dcl, &functions);
    lastSystemError = functions.systemError;
    return result;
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
        platform::MsgBox(kNoLibraryNotice, platform::kMsgInformation);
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

void ZipMemberCallback(uint64_t uncompressedSize, uint64_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, uint32_t, char, const char* name, const char*, uint32_t,
                       char encrypted)
{
    if (!addToListFlag || !name)
        return;
    QString text = QString::fromUtf8(name);
    if (collectedMembers) {
        collectedMembers->push_back({text, qint64(uncompressedSize), encrypted == 'E'});
        return;
    }
    if (collectedNames) {
        collectedNames->append(text);
        return;
    }
    MemberList& bound = boundList();
    if (!bound.list)
        return;
    if (activeBatch) {
        activeBatch->add(std::move(text));
        return;
    }
    widgets::EntryList* list = bound.list;
    const bool byName = !bound.orderByName || bound.orderByName();
    const int position = insertPosition(
        list->count(), [list](int i) { return list->text(i); }, text, byName);
    list->insertItem(position, text);
}

void bindZipMemberList(widgets::EntryList* list, std::function<bool()> orderByName,
                       ZipTypeGroups* groups)
{
    boundList().list = list;
    boundList().orderByName = list ? std::move(orderByName) : std::function<bool()>();
    boundList().groups = list ? groups : nullptr;
}

QStringView zipTypeExtension(QStringView name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

int zipInsertPosition(const QStringList& entries, const QString& name, bool byName)
{
    return insertPosition(
        int(entries.size()), [&entries](int i) { return entries.at(i); }, name, byName);
}

} // namespace quillon::services
