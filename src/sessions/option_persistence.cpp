// The emulator options kept generally ("Settings") and per cartridge ("Cartridge").
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "sessions/option_values.h"
#include "window/launch.h"

#include <array>

namespace quillon::sessions {

using services::GetSetting;
using services::SaveSetting;

namespace {

// Check states as stored: 0 clear, 1 checked, 2 grayed.
int storedState(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// A number other than 1 or 2 clears the box.
void applyState(QCheckBox* box, int state)
{
    box->setCheckState(state == 1   ? Qt::Checked
                       : state == 2 ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
}

// Index of the first checked item, or the item count when none is.
template <size_t N> int checkedIndex(const std::array<QAction*, N>& items)
{
    // An empty slot counts as unchecked. With three items and none checked the result is 3, one
    // past the last index, and SaveEmuOptions stores that number as it is.
    int i = 0;
    while (i < int(N) && !(items[size_t(i)] && items[size_t(i)]->isChecked())) {
        ++i;
    }
    return i;
}

QString truth(const QAction* item)
{
    return item && item->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// Pairs a settings key with the pane member it belongs to. Saving and both loads walk the same
// tables, so a key is spelled once for all three.
struct BoxKey
{
    const char* key;
    QCheckBox* EmulatorPanes::*box;
};

// The order counts: LoadGeneralOptions matches these rows by position with its five defaults, so a
// new row needs a default at the same place or the loop reads past that array.
const BoxKey kGenEmBoxes[] = {
    {"Joy", &EmulatorPanes::Check1},     {"snd", &EmulatorPanes::Check2},
    {"z80", &EmulatorPanes::Check3},     {"fz80", &EmulatorPanes::Check4},
    {"modex", &EmulatorPanes::chkmodex},
};
const BoxKey kGenNewBox = {"gnew", &EmulatorPanes::chknew};
const BoxKey kKGenSoundBox = {"ksnd", &EmulatorPanes::chkKSom};
const BoxKey kCystBoxes[] = {
    {"cystFPU", &EmulatorPanes::cystFPU},         {"cystTSC", &EmulatorPanes::cystTSC},
    {"cystz80", &EmulatorPanes::cystZ80},         {"cystfakez80", &EmulatorPanes::cystfakez80},
    {"cystforcefm", &EmulatorPanes::cystforceFM}, {"cystfm", &EmulatorPanes::cystfm},
    {"cystdac", &EmulatorPanes::cystDAC},         {"cystexc", &EmulatorPanes::cystexclusive},
};
// Kept apart from kCystBoxes because the cartridge load falls back to "0" for these two and to an
// empty text for the others.
const BoxKey kCystTimingBoxes[] = {
    {"cystskip", &EmulatorPanes::cystskip},
    {"cystsync", &EmulatorPanes::cystvsync},
};

// Reads one value and hands it to apply; a value apply refuses marks the load as failed.
class OptionReader
{
public:
    OptionReader(QString section, QString prefix)
        : m_section(std::move(section)), m_prefix(std::move(prefix))
    {
    }

    // With the prefix "Game.bin." the key "snd" is looked up as "Game.bin.snd"; the general
    // section has an empty prefix and uses the bare key.
    QString read(const char* key, const QString& fallback) const
    {
        return GetSetting(m_section, m_prefix + QLatin1String(key), fallback);
    }
    void box(EmulatorPanes& panes, const BoxKey& k, const QString& fallback)
    {
        // A refused value leaves the box as it was, and later good values don't take the failure
        // back.
        if (const auto state = toCheckState(read(k.key, fallback))) {
            applyState(panes.*k.box, *state);
        } else {
            failed = true;
        }
    }

    // Public because the slider, sound rate and tab steps of the loads report their own failures
    // through it.
    bool failed = false;

private:
    QString m_section;
    QString m_prefix;
};

} // namespace

// Writes the state of the panes to one section. The cartridge section puts the selected entry and
// a dot before each key; the general section uses bare keys and also stores the window's menu
// choices, which no cartridge has of its own.
void EmulatorSessions::SaveEmuOptions(const QString& section)
{
    window::Launch& l = m_launch;
    QString prefix;
    if (section == kSectionCartridge) {
        const QString entry = l.selectedEntry();
        // Without a selection there is no cartridge to name the values after.
        if (entry.isEmpty()) {
            return;
        }
        prefix = entry + QLatin1Char('.');
    } else if (section == kSectionSettings) {
        SaveSetting(section, QStringLiteral("cart"), truth(l.mnu_savcart));
        SaveSetting(section, QStringLiteral("tray"), truth(l.mnuTray));
        SaveSetting(section, QStringLiteral("ordem"), QString::number(checkedIndex(l.mnu_sortsub)));
        SaveSetting(section, QStringLiteral("show"), QString::number(checkedIndex(l.mnu_showsub)));
        SaveSetting(section, QStringLiteral("title"), QString::number(checkedIndex(l.mnuTitle)));
    }
    auto save = [&](const char* key, const QString& value) {
        SaveSetting(section, prefix + QLatin1String(key), value);
    };
    auto saveBox = [&](const BoxKey& k) {
        save(k.key, QString::number(storedState(panes.*k.box)));
    };

    for (const BoxKey& k : kGenEmBoxes) {
        saveBox(k);
    }
    // This count comes from the label's text, not from the slider, and a text that is no 16-bit
    // number is stored as 0. The KGen count below is taken from its slider instead.
    const auto frames = toInt16(panes.Label3->text());
    save("frm", QString::number(frames.value_or(0)));
    saveBox(kGenNewBox);
    saveBox(kKGenSoundBox);
    save("kfrm", QString::number(KGenSlider ? KGenSlider->GetTracBarPos() : 0));
    for (const BoxKey& k : kCystBoxes) {
        saveBox(k);
    }
    // The position in the list is stored, not the rate's text, so reordering the list changes what
    // saved values mean.
    save("cystsnd", QString::number(panes.cmbCystSnd->currentIndex()));
    for (const BoxKey& k : kCystTimingBoxes) {
        saveBox(k);
    }
    save("prefemu", QString::number(EmuTabs ? EmuTabs->CurTab() : 0));
    save("ativapatch", QString::number(storedState(panes.chkIPS)));
}

// Puts one stored frame count into a slider and its label. A text that is no 16-bit number sets
// failed and changes neither of them. If a slider stops at 10 and the text is "50", the label
// shows 10 with readBack and is given 50 without it.
void EmulatorSessions::setFrameCount(widgets::CTracBar32& slider, QLabel* label,
                                     const QString& text, bool readBack, bool& failed)
{
    const auto frames = toInt16(text);
    if (!frames) {
        failed = true;
        return;
    }
    if (readBack) {
        // The general load shows what the trackbar made of the value (clamped to its range).
        slider.SetTracBarPos(*frames);
        label->setText(QString::number(slider.GetTracBarPos()));
    } else {
        label->setText(QString::number(*frames));
        slider.SetTracBarPos(*frames);
    }
}

// Loads the selected entry's own options and returns false as soon as one value was refused. It
// still goes through all controls, so after false the panes can hold a mixture; OpenAndLaunchRom
// then loads the general options over it.
bool EmulatorSessions::LoadCartOptions()
{
    OptionReader r(kSectionCartridge, m_launch.selectedEntry() + QLatin1Char('.'));
    // The fallback is a letter, not a number, so that a key never saved is refused like a damaged
    // one instead of passing for a real state.
    const QString none = QStringLiteral("a");
    for (const BoxKey& k : kGenEmBoxes) {
        r.box(panes, k, none);
    }
    r.box(panes, kGenNewBox, none);
    if (GenSlider) {
        // The fallback is what the label shows now, so a missing key keeps the current count and
        // isn't a failure while the label holds a number.
        setFrameCount(*GenSlider, panes.Label3, r.read("frm", panes.Label3->text()), false,
                      r.failed);
    }
    r.box(panes, kKGenSoundBox, QStringLiteral("c"));
    if (KGenSlider) {
        setFrameCount(*KGenSlider, panes.Label8, r.read("kfrm", QStringLiteral("1")), false,
                      r.failed);
    }
    for (const BoxKey& k : kCystBoxes) {
        r.box(panes, k, QString());
    }
    const auto rate = toInt16(r.read("cystsnd", QString()));
    // With four rates in the list 0 to 3 are accepted; a negative index or one from a longer list
    // is refused, and the current rate stays.
    if (rate && *rate >= 0 && *rate < panes.cmbCystSnd->count()) {
        panes.cmbCystSnd->setCurrentIndex(*rate);
    } else {
        r.failed = true;
    }
    for (const BoxKey& k : kCystTimingBoxes) {
        r.box(panes, k, QStringLiteral("0"));
    }
    const auto tab = toByte(r.read("prefemu", QStringLiteral("x")));
    // A missing tab control fails the load too, even when the stored number is good.
    if (tab && EmuTabs) {
        EmuTabs->CurTab(*tab);
    } else {
        r.failed = true;
    }
    // While the box is disabled it is cleared and the stored value isn't read, so this can't fail
    // the load.
    if (panes.chkIPS->isEnabled()) {
        r.box(panes, {"ativapatch", &EmulatorPanes::chkIPS}, QStringLiteral("x"));
    } else {
        panes.chkIPS->setCheckState(Qt::Unchecked);
    }
    return !r.failed;
}

// Loads the general options, with a usable default for most keys. There is no further set to fall
// back on, so refused values aren't reported: the control concerned just keeps its state.
void EmulatorSessions::LoadGeneralOptions()
{
    OptionReader r(kSectionSettings, QString());
    // One default for each row of kGenEmBoxes, in the same order: "Joy" and "z80" start checked,
    // the other three clear.
    static const char* const kGenEmDefaults[] = {"1", "0", "1", "0", "0"};
    int i = 0;
    for (const BoxKey& k : kGenEmBoxes) {
        r.box(panes, k, QLatin1String(kGenEmDefaults[i++]));
    }
    r.box(panes, kGenNewBox, QStringLiteral("0"));
    // Takes the failure flag that setFrameCount requires; nothing reads it.
    bool ignored = false;
    if (GenSlider) {
        setFrameCount(*GenSlider, panes.Label3, r.read("frm", QStringLiteral("2")), true, ignored);
    }
    r.box(panes, kKGenSoundBox, QStringLiteral("0"));
    if (KGenSlider) {
        setFrameCount(*KGenSlider, panes.Label8, r.read("Kfrm", QStringLiteral("1")), true,
                      ignored);
    }
    for (const BoxKey& k : kCystBoxes) {
        r.box(panes, k, QStringLiteral("0"));
    }
    const auto rate = toInt16(r.read("cystsnd", QStringLiteral("2")));
    if (rate && *rate >= 0 && *rate < panes.cmbCystSnd->count()) {
        panes.cmbCystSnd->setCurrentIndex(*rate);
    }
    for (const BoxKey& k : kCystTimingBoxes) {
        r.box(panes, k, QStringLiteral("0"));
    }
    // A value that gives no number leaves the current tab in front.
    const auto tab = leadingByte(r.read("prefemu", QString()));
    if (tab && EmuTabs) {
        EmuTabs->CurTab(*tab);
    }
    if (panes.chkIPS->isEnabled()) {
        r.box(panes, {"ativapatch", &EmulatorPanes::chkIPS}, QStringLiteral("0"));
    } else {
        panes.chkIPS->setCheckState(Qt::Unchecked);
    }
    // Called directly with zeros once the controls hold their loaded values; the cartridge load
    // has no such step.
    Picture1_MouseDown(0, 0, 0, 0);
}

void EmulatorSessions::mnu_savthiscart_Click()
{
    // Without a selected entry this writes nothing.
    SaveEmuOptions(kSectionCartridge);
}

} // namespace quillon::sessions
