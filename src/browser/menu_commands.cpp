/*
 * Answers the two Help actions: each triggered signal runs its handler through guarded, which
 * turns an exception into a message box. For the guide, a name is looked up among the shipped
 * files first and otherwise in a copy written from the built-in resources; the path then goes to
 * openDocument with programFolder. Both members are read at call time, so replacing them after
 * construction takes effect.
 */
#include "browser/menu_commands.h"

#include "platform/desktop.h"
#include "platform/install_layout.h"
#include "platform/user_dialogs.h"
#include "widgets/frm_sobre.h"
#include "window/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace quillon::browser {

namespace {

const QString kDocumentation = QStringLiteral("quillon.rtf");
// The same guide for desktops where no program opens RTF: a web browser shows it.
const QString kHtmlDocumentation = QStringLiteral("quillon.html");

// Only exceptions derived from std::exception stop here; Qt does not support letting one escape
// from a slot into the event loop.
template <typename Step> void guarded(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromLocal8Bit(e.what()), platform::kMsgCritical);
    }
}

// The built-in guide of that name, written to the user's data folder when it is missing or out
// of date.
QString userCopy(const QString& name)
{
    QFile builtIn(QStringLiteral(":/") + name);
    if (!builtIn.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = builtIn.readAll();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/quillon");
    const QString path = folder + QLatin1Char('/') + name;
    QFile existing(path);
    // The whole content is compared, so a copy with other text is written anew and an equal one is
    // left untouched.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return path;
    // Closed before the replacement, because Windows does not replace a file that is still open.
    existing.close();
    if (!QDir().mkpath(folder))
        return {};
    QSaveFile out(path);
    // QSaveFile writes a temporary file and puts it in place at commit, so a failed or short write
    // leaves the former copy as it was and the answer is "".
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return {};
    return path;
}

} // namespace

MenuCommands::MenuCommands(Launch& launch)
    : QObject(&launch), programFolder(QCoreApplication::applicationDirPath()),
      openDocument([](const QString& file, const QString& folder) {
          return platform::Desktop::open(file, folder);
      }),
      m_launch(launch)
{
    setObjectName(QStringLiteral("MenuCommands"));
    connect(launch.mnu_docs, &QAction::triggered, this,
            [this] { guarded([this] { mnu_docs_Click(); }); });
    connect(launch.mnu_sobre, &QAction::triggered, this,
            [this] { guarded([this] { mnu_sobre_Click(); }); });
}

MenuCommands& MenuCommands::of(Launch& launch)
{
    return window::attachedController<MenuCommands>(launch);
}

QString MenuCommands::documentationFile(const QString& name) const
{
    const QString file =
        platform::shippedFile(programFolder, platform::ShippedKind::Documentation, name);
    return file.isEmpty() ? userCopy(name) : file;
}

QString MenuCommands::documentationFile() const
{
    return documentationFile(kDocumentation);
}

void MenuCommands::mnu_docs_Click()
{
    // The RTF guide first; the HTML one when no program opens RTF.
    for (const QString& name : {kDocumentation, kHtmlDocumentation}) {
        const QString file = documentationFile(name);
        // An empty path and a refusal by openDocument both lead on to the next name; the message
        // appears only after both guides failed.
        if (!file.isEmpty() && openDocument(file, programFolder))
            return;
    }
    platform::MsgBox(QStringLiteral("Error opening documentation! RTF file-format is "
                                    "associated with a program?"),
                     platform::kMsgCritical);
}

void MenuCommands::mnu_sobre_Click()
{
    widgets::frmsobre box;
    box.exec();
}

} // namespace quillon::browser
