#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QWidget;

namespace quillon::platform {
class BinaryFile;
}

// What the status refresh of the selected entry reads and sets on the emulator panes. The panes
// belong to the sessions controller, which implements it; the refresh knows only this.
namespace quillon::window {

// The pane controls the refresh sets: the dynamic-patch box, the saved games and the countries.
struct PaneStatusControls
{
    QCheckBox* chkIPS = nullptr;
    QComboBox* cmbSave = nullptr;
    QWidget* cmdDeletaSave = nullptr;
    QComboBox* cmbCartLang = nullptr;
};

class PaneStatus
{
public:
    virtual PaneStatusControls statusControls() const = 0;
    // The selected cartridge's stored options; false when it has none.
    virtual bool LoadCartOptions() = 0;
    virtual void LoadGeneralOptions() = 0;
    virtual void JogosSalvos() = 0;
    // The countries of the open image.
    virtual void FillCountryCombo(const platform::BinaryFile& file) = 0;

protected:
    ~PaneStatus() = default;
};

// The saved games box's one line for an image without saved games.
inline const QString kNoSavedGames = QStringLiteral("No saved games");

// The read-only marker kept as chkIPS's tag text: "read" while the selected file is read-only,
// "" otherwise.
QString readOnlyMarker(const QCheckBox* chkIPS);
void setReadOnlyMarker(QCheckBox* chkIPS, const QString& marker);

} // namespace quillon::window
