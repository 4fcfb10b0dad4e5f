/*
 * Shows the dialogs one after another in the program's font and checks each for captions that do
 * not fit and controls that overlap. The fixture prepares a launch window with an image selected,
 * which the dialogs are built on, and puts the application's font back afterwards. The fault
 * finders answer lists of lines, and an empty list means that the dialog passes.
 */
#include "cart/image_builders.h"
#include "platform/user_dialogs.h"
#include "services/frm_entra_dados.h"
#include "services/frm_listagem.h"
#include "services/frm_message.h"
#include "services/frm_pic.h"
#include "services/frm_porcento.h"
#include "support/caption_faults.h"
#include "support/test_env.h"
#include "tools/frm_header.h"
#include "tools/frm_lista.h"
#include "tools/frm_patch.h"
#include "tools/frm_prop.h"
#include "tools/frm_splittam.h"
#include "widgets/frm_sobre.h"
#include "widgets/program_font.h"
#include "window/launch.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillon::tools {
namespace {

using quillon::test::captionFaults;
using quillon::test::faultLines;
using quillon::test::overlapFaults;

// Every dialog of the program in the program's font, on a selected image.
class DialogLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The font belongs to the whole application, so the old one is kept before the program's
        // font replaces it, and the window is created only after the change.
        m_font = QApplication::font();
        widgets::applyProgramFont();
        launch = std::make_unique<window::Launch>();
        path = dir.write(QStringLiteral("game.bin"), test::plainImage(0x8000));
        // The name is looked up in the current folder, so the folder is set before the selection.
        launch->setDiret(dir.path());
        launch->SelectRomByName(QStringLiteral("game.bin"));
    }
    void TearDown() override
    {
        // The window goes while the program's font is still set; the font is restored last, for
        // tests that follow in this process.
        launch.reset();
        QApplication::setFont(m_font);
    }

    void expectFits(QWidget* dialog)
    {
        // The checks measure the real layout, which is settled only once the dialog has been shown
        // and its pending events have run.
        dialog->show();
        QCoreApplication::processEvents();
        // Both checks use EXPECT, so a dialog with bad captions is still tested for overlaps, and
        // the remaining dialogs still get their turn.
        const QStringList captions = captionFaults(dialog);
        EXPECT_TRUE(captions.isEmpty()) << dialog->objectName().toStdString() << "\n"
                                        << faultLines(captions);
        const QStringList overlaps = overlapFaults(dialog);
        EXPECT_TRUE(overlaps.isEmpty()) << dialog->objectName().toStdString() << "\n"
                                        << faultLines(overlaps);
        dialog->hide();
    }

    platform::ScriptedUserDialogs dialogs;
    quillon::test::TempFolder dir;
    std::unique_ptr<window::Launch> launch;
    QString path;

private:
    QFont m_font;
};

TEST_F(DialogLook, CaptionsFitAndControlsDoNotOverlap)
{
    // Functions rather than finished dialogs, so each one is created just before its check and
    // gone before the next. Where Form_Load is called by hand, it runs before the dialog is shown
    // and measured.
    const std::function<QDialog*()> makers[] = {
        [&]() -> QDialog* { return new services::frmEntraDados(launch.get()); },
        [&]() -> QDialog* { return new services::frmListagem(launch.get()); },
        [&]() -> QDialog* { return new services::frmmessage(launch.get()); },
        [&]() -> QDialog* { return new services::frmPorcento(launch.get()); },
        [&]() -> QDialog* {
            auto* d = new frmHeader(*launch);
            d->Form_Load();
            return d;
        },
        [&]() -> QDialog* { return new frmLista(*launch); },
        [&]() -> QDialog* {
            auto* d = new frmProp(*launch);
            d->Form_Load();
            return d;
        },
        [&]() -> QDialog* { return new frmpatch(path, QStringLiteral("game.bin"), launch.get()); },
        [&]() -> QDialog* { return new frmsplittam(path, launch.get()); },
        [&]() -> QDialog* { return new widgets::frmsobre(launch.get()); },
    };
    for (const auto& make : makers) {
        // The guarded pointer turns null if the dialog is destroyed during the check, and deleting
        // null does nothing.
        QPointer<QDialog> dialog = make();
        expectFits(dialog);
        delete dialog.data();
    }
    QPointer<services::frmPic> picture = new services::frmPic(launch.get());
    expectFits(picture);
    delete picture.data();
}

} // namespace
} // namespace quillon::tools
