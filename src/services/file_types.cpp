/*
 * Ties a file extension to a program in the registry and then hands the desktop the full list of
 * registered types. RegisterFileType writes the class, its open command and the extension key
 * first, because registeredTypes reads them back to build that list. The menu table supplies class
 * names and extensions for such calls.
 */
#include "services/file_types.h"

#include "platform/file_association.h"
#include "platform/registry.h"
#include "services/registry_access.h"

#include <QCoreApplication>

namespace quillon::services {

using platform::Registry;

namespace {

// Begins with a backslash because it is added straight to a class name. Writing and reading back
// share it, so both find the same key.
const QString kOpenCommandKey = QStringLiteral("\\shell\\open\\command");

// Text values of these keys are UTF-8, as the settings store keeps them.
QByteArray bytesOf(const QString& text)
{
    return text.toUtf8();
}

QString defaultText(const QString& keyPath)
{
    std::optional<QByteArray> value;
    // A failed read and a value that is not set both give "", which registeredTypes takes as "not
    // registered".
    if (RegGetValue(HKEY_CLASSES_ROOT, keyPath, QString(), value) != platform::ERROR_SUCCESS ||
        !value)
        return QString();
    return QString::fromUtf8(*value);
}

// Every extension key whose class has an open command, in the order they were made.
QList<platform::FileTypeAssociation> registeredTypes()
{
    QList<platform::FileTypeAssociation> types;
    Registry& registry = Registry::current();
    QString name;
    for (qint32 i = 0; registry.enumKey(HKEY_CLASSES_ROOT, i, &name) == platform::ERROR_SUCCESS;
         ++i) {
        // Class keys lie beside the extension keys under the same root; the dot tells them apart,
        // and a lone "." names no extension.
        if (!name.startsWith(QLatin1Char('.')) || name.size() < 2)
            continue;
        const QString className = defaultText(name);
        if (className.isEmpty() || defaultText(className + kOpenCommandKey).isEmpty())
            continue;
        // The desktop list takes the extension without its dot: ".smd" becomes "smd".
        types.append({name.mid(1), className});
    }
    return types;
}

} // namespace

const QList<FileTypeMenuItem>& FileTypeMenuItems()
{
    // Built at the first call and kept until the program ends, so references to it stay valid.
    static const QList<FileTypeMenuItem> items = {
        {QStringLiteral("mnu_regbin"), QStringLiteral("Super Magic Drive &Binary (BIN)"),
         QStringLiteral("Genesis ROM (binary)"), QStringLiteral("bin")},
        {QStringLiteral("mnu_regsmd"), QStringLiteral("Super Magic Drive &Interleaved (SMD)"),
         QStringLiteral("Genesis ROM (interleaved)"), QStringLiteral("smd")},
        {QStringLiteral("mnu_regsplit"), QStringLiteral("Super Magic Drive &Splitted (1)"),
         QStringLiteral("Genesis ROM (splitted)"), QStringLiteral("1")},
        {QStringLiteral("mnu_regmd"), QStringLiteral("Multi &Game Doctor (MD)"),
         QStringLiteral("Genesis ROM (game doctor)"), QStringLiteral("md")},
    };
    return items;
}

QString FileTypeOpenCommand(const QString& programFolder, const QString& programName)
{
    const QString path = programFolder.endsWith(QLatin1Char('/'))
                             ? programFolder + programName
                             : programFolder + QLatin1Char('/') + programName;
    // Folder "/opt/q" and name "app" give "/opt/q/app" "%1", quotes included; they keep a path
    // with blanks in one piece.
    return QLatin1Char('"') + path + QStringLiteral("\" \"%1\"");
}

void RegisterFileType(const QString& className, const QString& extension)
{
    RegisterFileType(className, extension, QCoreApplication::applicationFilePath());
}

void RegisterFileType(const QString& className, const QString& extension,
                      const QString& programPath)
{
    CreateRegKey(HKEY_CLASSES_ROOT, className);
    RegSaveValue(HKEY_CLASSES_ROOT, className, QString(), bytesOf(className), REG_SZ);

    // "/opt/q/app" is cut at 6 into "/opt/q" and "app". For "/app" the cut is 0 and the left part
    // would be empty, so "/" is given instead.
    const qsizetype cut = programPath.lastIndexOf(QLatin1Char('/'));
    const QString command = FileTypeOpenCommand(
        cut == 0 ? QStringLiteral("/") : programPath.left(qMax(cut, 0)), programPath.mid(cut + 1));
    RegSaveValue(HKEY_CLASSES_ROOT, className + kOpenCommandKey, QString(), bytesOf(command),
                 REG_SZ);

    const QString extensionKey =
        extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    CreateRegKey(HKEY_CLASSES_ROOT, extensionKey);
    // The extension key's default value is the class name, the link registeredTypes follows to the
    // open command.
    RegSaveValue(HKEY_CLASSES_ROOT, extensionKey, QString(), bytesOf(className), REG_SZ);

    // Comes last so that the type just written is in the list, together with those registered
    // before.
    platform::installFileAssociations(registeredTypes(), programPath);
}

} // namespace quillon::services
