#include "browser/menu_commands.h"

#include "widgets/cmdx.h"
#include "widgets/frm_sobre.h"
#include "window/launch_fixture.h"

#include <QApplication>
#include <QFile>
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
        commands->openDocument = [this](const QString& file, const QString& workFolder) {
            opened << file;
            openedIn << workFolder;
            return openResult;
        };
    }

    std::unique_ptr<Launch> window;
    MenuCommands* commands = nullptr;
    QStringList opened;
    QStringList openedIn;
    bool openResult = true;
};

QByteArray builtInGuide()
{
    QFile f(QStringLiteral(":/quillon.rtf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(MenuCommandsTest, AttachesOnce)
{
    EXPECT_EQ(&MenuCommands::of(*window), commands);
}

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
    const QString copy = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/quillon/quillon.rtf");
    EXPECT_EQ(opened, QStringList{copy});
    EXPECT_EQ(quillon::test::readFile(copy), builtInGuide());
    // An out-of-date copy is replaced.
    quillon::test::writeFile(copy, "old");
    window->mnu_docs->trigger();
    EXPECT_EQ(quillon::test::readFile(copy), builtInGuide());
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
