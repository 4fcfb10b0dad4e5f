#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quillon::browser {
class Launch;
}

namespace quillon::layout {

// The stored arrangement of the main window: control geometry, window size and position and
// the menu flags, in section "Settings". Attached to the window as its controller.
//
// Set n keeps one control's Left, Top, Width and Height under "Xn", "Yn", "Wn", "Hn" (pixels in
// the control's container). Sets 1 to 9 are whole numbers; 10 to 28 keep fractions, which are
// rounded (halves to even) when applied, since widget geometry is whole pixels. Set 28 is
// "No FM" (cystfm), which has a set of its own so it cannot land on "Exclusive mode".
class InterfaceSettings : public QObject
{
    Q_OBJECT

public:
    explicit InterfaceSettings(browser::Launch& launch);

    // Restores flags, geometry, size and position; once, from the load step.
    void LoadInterfaceSettings();
    // "Save &Interface Settings" and "Delete I&nterface Settings".
    void mnu_savcont_Click();
    void mnu_delcont_Click();

    // The centring rule: (screen twips - window twips) \ 2, from the window's current size.
    int centredLeftTwips() const;
    int centredTopTwips() const;

private:
    browser::Launch& m_launch;
};

// Readings of stored text; nullopt for a value that is absent or does not parse.
// A whole number: the text as a number rounded half to even, within low..high.
std::optional<int> readWhole(const QString& text, int low, int high);
std::optional<double> readSingle(const QString& text);
// "True"/"False" in any case, or a number (0 is false).
std::optional<bool> readBoolean(const QString& text);
// The text of a single-precision value as the old program wrote it ("214", "12.5", "-3").
QString singleText(double value);

} // namespace quillon::layout
