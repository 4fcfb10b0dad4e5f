#include "platform/file_association.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <algorithm>

namespace quillon::platform {

namespace {

const QString kMimePrefix = QStringLiteral("application/x-quillon-");

// The usual weight of a glob, and one that only decides together with content: another type's
// glob on the same extension wins unless our signature matches.
constexpr int kGlobWeight = 50;
constexpr int kWeakGlobWeight = 10;
// Above the generic Genesis ROM type, whose signatures overlap ours.
constexpr int kMagicPriority = 60;

struct Match
{
    QString type; // "string" or "byte"
    int offset;
    QString value;
    QList<Match> inner; // all of these must match too
};

struct ContentRule
{
    int globWeight; // 0: no glob, content alone
    int priority;
    QList<Match> matches; // any of these
    // The type that owns the extension. Its glob is repeated beside our weak one, so that a
    // reader that takes globs from our package alone still sees both and lets content decide.
    QString ownerType = {};
};

// Image signatures by extension: "SEGA" at 0x100 (plain), the SMD header's AA BB 06 at 8 (with
// the split flag 0x40 at 2 for a first volume), and the header's odd bytes "EAMG" or "EAGN"
// ("SEGA MEGA..." / "SEGA GENESIS") at 0x80 of a Multi Game Doctor image. ".bin" goes by content
// alone; ".md" (Markdown) and ".1" (manual pages) have weak globs, so that only the signature
// takes such a file from its own type.
const ContentRule* contentRule(const QString& extension)
{
    static const ContentRule bin{0, kMagicPriority, {{"string", 0x100, "SEGA", {}}}};
    static const ContentRule smd{
        kGlobWeight, kMagicPriority, {{"string", 8, "\\xaa\\xbb\\x06", {}}}};
    static const ContentRule split{kWeakGlobWeight,
                                   kMagicPriority + 10,
                                   {{"byte", 2, "0x40", {{"string", 8, "\\xaa\\xbb\\x06", {}}}}},
                                   "application/x-troff-man"};
    static const ContentRule md{kWeakGlobWeight,
                                kMagicPriority,
                                {{"string", 0x80, "EAMG", {}}, {"string", 0x80, "EAGN", {}}},
                                "text/markdown"};
    const QString ext = extension.toLower();
    if (ext == QLatin1String("bin"))
        return &bin;
    if (ext == QLatin1String("smd"))
        return &smd;
    if (ext == QLatin1String("1"))
        return &split;
    if (ext == QLatin1String("md"))
        return &md;
    return nullptr;
}

void writeMatch(QXmlStreamWriter& xml, const Match& match)
{
    xml.writeStartElement(QStringLiteral("match"));
    xml.writeAttribute(QStringLiteral("type"), match.type);
    xml.writeAttribute(QStringLiteral("offset"), QString::number(match.offset));
    xml.writeAttribute(QStringLiteral("value"), match.value);
    for (const Match& inner : match.inner)
        writeMatch(xml, inner);
    xml.writeEndElement();
}

QString mimeTypeList(const QList<FileTypeAssociation>& types)
{
    QString list;
    for (const FileTypeAssociation& type : types)
        list += mimeTypeForExtension(type.extension) + QLatin1Char(';');
    return list;
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

void runIfPresent(const QString& tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProgram(program);
    process.setArguments({folder});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    process.waitForFinished(30000);
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

QString mimeTypeForExtension(const QString& extension)
{
    QString name = extension.toLower();
    for (QChar& c : name) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == QLatin1Char('+') || c == QLatin1Char('-') ||
                             c == QLatin1Char('.');
        if (!allowed)
            c = QLatin1Char('-');
    }
    return kMimePrefix + name;
}

QString desktopExecLine(const QString& programPath)
{
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; '%' is doubled.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QStringLiteral("\" %f");
    // Then the escapes of every string value of a desktop file.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray mimePackage(const QList<FileTypeAssociation>& types)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const FileTypeAssociation& type : types) {
        const ContentRule* rule = contentRule(type.extension);
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), mimeTypeForExtension(type.extension));
        xml.writeTextElement(QStringLiteral("comment"), type.description);
        const int weight = rule ? rule->globWeight : kGlobWeight;
        if (weight > 0) {
            xml.writeStartElement(QStringLiteral("glob"));
            xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + type.extension);
            if (weight != kGlobWeight)
                xml.writeAttribute(QStringLiteral("weight"), QString::number(weight));
            xml.writeEndElement();
        }
        if (rule) {
            xml.writeStartElement(QStringLiteral("magic"));
            xml.writeAttribute(QStringLiteral("priority"), QString::number(rule->priority));
            for (const Match& match : rule->matches)
                writeMatch(xml, match);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    for (const FileTypeAssociation& type : types) {
        const ContentRule* rule = contentRule(type.extension);
        if (!rule || rule->ownerType.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), rule->ownerType);
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + type.extension);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray desktopEntry(const QList<FileTypeAssociation>& types, const QString& programPath)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.5\n"
                                        "Name=Quillon\n"
                                        "GenericName=Genesis cartridge image launcher\n"
                                        "Exec=%1\n"
                                        "Icon=quillon\n"
                                        "Terminal=false\n"
                                        "Categories=Game;Emulator;\n"
                                        "MimeType=%2\n")
                             .arg(desktopExecLine(programPath), mimeTypeList(types));
    return text.toUtf8();
}

QByteArray withDefaultApplications(const QByteArray& mimeapps,
                                   const QList<FileTypeAssociation>& types)
{
    const QString kGroup = QStringLiteral("[Default Applications]");
    QStringList lines = QString::fromUtf8(mimeapps).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kGroup) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(QString());
        lines.append(kGroup);
        group = lines.size() - 1;
    }

    // Drop our earlier lines from the group, then add ours after its last other line.
    qsizetype end = group + 1;
    qsizetype insertAt = end;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('['))) {
        const QString key = lines[end].section(QLatin1Char('='), 0, 0).trimmed();
        if (key.startsWith(kMimePrefix)) {
            lines.removeAt(end);
            continue;
        }
        if (!lines[end].trimmed().isEmpty())
            insertAt = end + 1;
        ++end;
    }
    QStringList ours;
    for (const FileTypeAssociation& type : types)
        ours.append(mimeTypeForExtension(type.extension) + QLatin1Char('=') + kDesktopFileName +
                    QLatin1Char(';'));
    std::sort(ours.begin(), ours.end());
    ours.erase(std::unique(ours.begin(), ours.end()), ours.end());
    for (qsizetype i = 0; i < ours.size(); ++i)
        lines.insert(insertAt + i, ours[i]);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool installFileAssociations(const QList<FileTypeAssociation>& types, const QString& programPath)
{
    const QString mimeFolder = dataHome() + QStringLiteral("/mime");
    const QString applications = dataHome() + QStringLiteral("/applications");
    bool written = writeWhole(mimeFolder + QStringLiteral("/packages/") + kMimePackageName,
                              mimePackage(types));
    written = writeWhole(applications + QLatin1Char('/') + kDesktopFileName,
                         desktopEntry(types, programPath)) &&
              written;

    const QString mimeapps =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/mimeapps.list");
    // A list we cannot read is left alone rather than replaced by ours alone.
    QFile current(mimeapps);
    if (!current.exists() || current.open(QIODevice::ReadOnly)) {
        const QByteArray old = current.isOpen() ? current.readAll() : QByteArray();
        current.close();
        written = writeWhole(mimeapps, withDefaultApplications(old, types)) && written;
    } else {
        written = false;
    }

    runIfPresent(QStringLiteral("update-mime-database"), mimeFolder);
    runIfPresent(QStringLiteral("update-desktop-database"), applications);
    return written;
}

} // namespace quillon::platform
