/*
 * Drives the documentation, About and tray commands through the window's own menu actions and
 * toolbar button. The fixture starts a window, takes the MenuCommands attached to it, points that
 * at a temporary folder and replaces its opener with a recorder, so no outside program runs. The
 * tests then compare the recorded paths, the guides copied to the data folder and the messages
 * collected in dialogs.
 */
#include "browser/menu_commands.h"

#include "widgets/cmdx.h"
#include "widgets/frm_sobre.h"
#include "window/launch_fixture.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace quillon::browser::test {

using namespace window::test;
namespace {

const QString kDocsError =
    QStringLiteral("Error opening documentation! RTF file-format is associated with a program?");

class MenuCommandsTest : public LaunchTest
{
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        window = started();
        commands = &MenuCommands::of(*window);
        commands->programFolder = folder.path();
        // The file and its work folder are recorded in step, one entry in each list per call.
        // openResult is read when the call comes, so a test can still change it after SetUp.
        commands->openDocument = [this](const QString& file, const QString& workFolder) {
            opened << file;
            openedIn << workFolder;
            return openResult;
        };
    }

    std::unique_ptr<Launch> window;
    // Points at the object that of() returned for window; the fixture does not delete it.
    MenuCommands* commands = nullptr;
    QStringList opened;
    QStringList openedIn;
    // The recorder's reply; false plays a system where the file cannot be opened.
    bool openResult = true;
};

// A resource that cannot be opened gives an empty array, which is why a test first asserts that
// the guide has content before comparing a copy with it.
QByteArray builtIn(const QString& resource)
{
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray builtInGuide()
{
    return builtIn(QStringLiteral(":/quillon.rtf"));
}

// SetUp already called of() once, so this second call must return the same object instead of
// attaching another.
TEST_F(MenuCommandsTest, AttachesOnce)
{
    EXPECT_EQ(&MenuCommands::of(*window), commands);
}

// A guide in the program folder wins over the built-in one, and that folder is passed on as the
// work folder.
TEST_F(MenuCommandsTest, DocumentationOpensTheProgramFoldersFile)
{
    const QString file = folder.write(QStringLiteral("quillon.rtf"), "{\\rtf1 mine}");
    window->mnu_docs->trigger();
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(openedIn, QStringList{folder.path()});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MenuCommandsTest, WithoutAFileThereTheBuiltInGuideIsOpened)
{
    ASSERT_FALSE(builtInGuide().isEmpty());
    EXPECT_TRUE(builtInGuide().startsWith("{\\rtf1"));
    window->mnu_docs->trigger();
    // Other programs cannot read a Qt resource path, so the built-in guide has to be opened from a
    // real file in the data folder.
    const QString copy = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/quillon/quillon.rtf");
    EXPECT_EQ(opened, QStringList{copy});
    EXPECT_EQ(quillon::test::readFile(copy), builtInGuide());
    // An out-of-date copy is replaced.
    quillon::test::writeFile(copy, "old");
    window->mnu_docs->trigger();
    EXPECT_EQ(quillon::test::readFile(copy), builtInGuide());
}

// Where no program opens RTF, the same guide opens as HTML: the one beside the program, else
// the program's own copy.
TEST_F(MenuCommandsTest, WithoutAnRtfProgramTheHtmlGuideIsOpened)
{
    // Replaces the recorder from SetUp with one that accepts names ending in .html alone, so the
    // RTF attempt fails and a second attempt has to follow.
    commands->openDocument = [this](const QString& file, const QString&) {
        opened << file;
        return file.endsWith(QStringLiteral(".html"));
    };
    const QString rtf = folder.write(QStringLiteral("quillon.rtf"), "{\\rtf1 mine}");
    const QString html = folder.write(QStringLiteral("quillon.html"), "<p>mine</p>");
    window->mnu_docs->trigger();
    EXPECT_EQ(opened, (QStringList{rtf, html}));
    EXPECT_TRUE(dialogs.messages.empty());

    // With both files gone the second round has to use the built-in guides. Clearing opened makes
    // index 1 the HTML attempt of this round.
    QFile::remove(rtf);
    QFile::remove(html);
    opened.clear();
    window->mnu_docs->trigger();
    const QString copy = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/quillon/quillon.html");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(1), copy);
    EXPECT_EQ(quillon::test::readFile(copy), builtIn(QStringLiteral(":/quillon.html")));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The HTML guide tells what the RTF guide tells: the same title and sections, in order.
TEST_F(MenuCommandsTest, TheHtmlGuideHasTheSectionsOfTheRtfGuide)
{
    const QString rtf = QString::fromLatin1(builtInGuide());
    const QString html = QString::fromUtf8(builtIn(QStringLiteral(":/quillon.html")));
    // Font size 32 marks the title and 24 a section. For example, {\b\fs24 Usage\par} and
    // <h2>Usage</h2> both become "2 Usage", so the two lists can be compared directly.
    const QRegularExpression rtfHeading(QStringLiteral(R"(\{\\b\\fs(32|24) ([^\\]+)\\par\})"));
    const QRegularExpression htmlHeading(QStringLiteral("<h([12])>([^<]+)</h[12]>"));
    QStringList fromRtf, fromHtml;
    for (const auto& m : rtfHeading.globalMatch(rtf))
        fromRtf << (m.captured(1) == QLatin1String("32") ? "1 " : "2 ") + m.captured(2);
    for (const auto& m : htmlHeading.globalMatch(html))
        fromHtml << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    // The lower bound keeps two empty lists, from patterns that match nothing, from passing as
    // equal.
    EXPECT_GE(fromRtf.size(), 6);
    EXPECT_EQ(fromHtml, fromRtf);
}

TEST_F(MenuCommandsTest, AFileThatCannotBeOpenedShowsTheError)
{
    folder.write(QStringLiteral("quillon.rtf"), "{\\rtf1 mine}");
    openResult = false;
    window->mnu_docs->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kDocsError);
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_EQ(dialogs.messages[0].title, platform::kAppTitle);
}

TEST_F(MenuCommandsTest, AboutOpensModallyFromTheMenuAndTheToolbar)
{
    for (int way = 0; way < 2; ++way) {
        QString title;
        bool modal = false;
        // The box is modal, so the trigger or click below does not return until it closes. The
        // timer is therefore set first and fires inside the box's event loop, where it reads the
        // title and closes the box through Command1. The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<widgets::frmsobre*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            modal = box->isModal() && box->parentWidget() == nullptr;
            QTest::mouseClick(box->Command1, Qt::LeftButton);
        });
        if (way == 0)
            window->mnu_sobre->trigger();
        else
            QTest::mouseClick(window->BtnSobre, Qt::LeftButton);
        EXPECT_TRUE(title.startsWith(QStringLiteral("About Quillon version "))) << way;
        EXPECT_TRUE(modal) << way;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Compares with the state found at the start, so the test holds whether the item begins checked or
// not.
TEST_F(MenuCommandsTest, MinimizeInTrayTogglesOnEachClick)
{
    const bool before = window->mnuTray->isChecked();
    window->mnuTray->trigger();
    EXPECT_NE(window->mnuTray->isChecked(), before);
    window->mnuTray->trigger();
    EXPECT_EQ(window->mnuTray->isChecked(), before);
}

} // namespace
} // namespace quillon::browser::test
