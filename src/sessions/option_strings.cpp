/*
 * Builds the command text for the emulator whose pane is showing. EmulatorParams asks OptionString
 * for the options, which finds the pane through visibleEmulator, copies its controls into a plain
 * struct and passes that to the builder for the emulator. The builders see no widgets and depend
 * on their arguments alone. emulatorParameters then joins image path, options and extra text. When
 * no pane is showing, the empty result travels up unchanged.
 */
#include "sessions/option_strings.h"

#include "platform/command_words.h"
#include "sessions/emulator_sessions.h"

namespace quillon::sessions {

namespace {

const QString kUsa = QStringLiteral("USA");
const QString kJapan = QStringLiteral("Japan");
const QString kEurope = QStringLiteral("Europe");
const QString kNotFound = QStringLiteral("NOT FOUND");

// An empty text counts as blank too, since zero blanks equal zero characters; a tab doesn't.
bool isBlankCountry(const QString& country)
{
    return country.count(QLatin1Char(' ')) == country.size();
}

// True when the country adds nothing on GenEm and KGen.
bool noCountryPiece(const QString& country)
{
    return country == kUsa || country == kNotFound || isBlankCountry(country);
}

bool checked(const QCheckBox* box)
{
    // A grayed box counts as checked, and a missing one as clear.
    return box && box->checkState() != Qt::Unchecked;
}

QString text(const QComboBox* box)
{
    return box ? box->currentText() : QString();
}

bool paneShown(const QWidget* pane)
{
    // isHidden looks at the pane's own state, so a pane that is shown inside a window not yet on
    // screen still counts; isVisible would reject it.
    return pane && !pane->isHidden();
}

} // namespace

// Pieces bring their own blanks, so neighbors are two blanks apart: no sound, Japan and frame 2
// give " -nosound  -japan ".
QString genEmOptionString(const GenEmOptions& o)
{
    QString s;
    if (o.noJoy)
        s += QStringLiteral(" -nojoy ");
    if (o.noSound)
        s += QStringLiteral(" -nosound ");
    if (o.z80)
        s += QStringLiteral(" -z80 ");
    if (o.fakeZ80)
        s += QStringLiteral(" -fakedz80 ");
    if (o.modeX)
        s += QStringLiteral(" -modex ");
    if (!noCountryPiece(o.country)) {
        if (o.country == kJapan || o.country == kEurope)
            s += QStringLiteral(" -") + o.country.toLower() + QLatin1Char(' ');
        else
            s += QStringLiteral(" -europe");
    }
    // Frame 2 adds nothing; other values are written out, including the 0 that stands in for a
    // missing slider.
    if (o.frame != 2)
        s += QStringLiteral(" -frame ") + QString::number(o.frame) + QLatin1Char(' ');
    return s;
}

// Unlike the GenEm text this one always carries the frame: Japan, no sound and frame 1 give " -J
// -S  -F1 ".
QString kGenOptionString(const KGenOptions& o)
{
    QString s;
    if (!noCountryPiece(o.country)) {
        if (o.country == kJapan || o.country == kEurope)
            s += QStringLiteral(" -") + o.country.left(1).toUpper() + QLatin1Char(' ');
        else
            s += QStringLiteral(" -E");
    }
    if (o.noSound)
        s += QStringLiteral(" -S ");
    s += QStringLiteral(" -F") + QString::number(o.frame) + QLatin1Char(' ');
    return s;
}

// Puts each option on a line of its own. USA is written out here, although the other two builders
// leave it out; a blank or "NOT FOUND" country gives no version line, and an unknown one gives
// "-version Europe".
QString genecystOptionString(const GenecystOptions& o)
{
    QString s = QStringLiteral(" -hidegui") + kLineBreak;
    auto add = [&s](bool on, const char* piece) {
        if (on)
            s += QLatin1String(piece) + kLineBreak;
    };
    add(o.fpuCopy, "-fpucopy");
    add(o.rdtsc, "-rdtsc");
    add(o.disableZ80, "-disablez80");
    add(o.fakeZ80, "-fakez80");
    add(o.forceFm, "-forcefm");
    add(o.noFm, "-nofm");
    add(o.noDac, "-nodac");
    add(o.cpuSkip, "-cpuskip");
    add(o.waitVsync, "-waitvsync");
    if (o.country != kNotFound && !isBlankCountry(o.country)) {
        const bool known = o.country == kEurope || o.country == kJapan || o.country == kUsa;
        s += QStringLiteral("-version ") + (known ? o.country : kEurope) + kLineBreak;
    }
    add(o.exclusive, "-exclusive");
    // Written even when the rate's text is empty.
    s += QStringLiteral("-sndrate ") + o.soundRate + kLineBreak;
    return s;
}

QString imagePathPiece(const QString& shortPath)
{
    // An empty path skips the quoting and stays empty.
    return shortPath.isEmpty() ? shortPath : platform::quoteCommandWord(shortPath);
}

QString emulatorParameters(Emulator emu, const QString& shortPath, const QString& options,
                           const QString& extra)
{
    QString piece = imagePathPiece(shortPath);
    if (emu == Emulator::Genecyst)
        piece.prepend(QStringLiteral("-run "));
    // The blank is added even when the extra text is empty, so the result then ends with one.
    return piece + options + QLatin1Char(' ') + extra;
}

std::optional<Emulator> visibleEmulator(const EmulatorSessions& sessions)
{
    const EmulatorPanes& p = sessions.panes;
    // The order decides when several panes are shown: the first match wins.
    if (paneShown(p.TabGen))
        return Emulator::GenEm;
    if (paneShown(p.TabK))
        return Emulator::KGen;
    if (paneShown(p.TabCyst))
        return Emulator::Genecyst;
    return std::nullopt;
}

std::optional<QString> OptionString(const EmulatorSessions& sessions)
{
    const std::optional<Emulator> emu = visibleEmulator(sessions);
    if (!emu)
        return std::nullopt;
    const EmulatorPanes& p = sessions.panes;
    const QString country = text(p.cmbCartLang);
    switch (*emu) {
    case Emulator::GenEm:
        // The values fill the struct by position, so they must follow its field order; two swapped
        // flags would still compile and send the wrong options.
        return genEmOptionString({checked(p.Check1), checked(p.Check2), checked(p.Check3),
                                  checked(p.Check4), checked(p.chkmodex), country,
                                  sessions.GenSlider ? sessions.GenSlider->GetTracBarPos() : 0});
    case Emulator::KGen:
        return kGenOptionString({country, checked(p.chkKSom),
                                 sessions.KGenSlider ? sessions.KGenSlider->GetTracBarPos() : 0});
    case Emulator::Genecyst:
        // Also by position: the country sits between the vertical sync and exclusive flags, as in
        // GenecystOptions.
        return genecystOptionString(
            {checked(p.cystFPU), checked(p.cystTSC), checked(p.cystZ80), checked(p.cystfakez80),
             checked(p.cystforceFM), checked(p.cystfm), checked(p.cystDAC), checked(p.cystskip),
             checked(p.cystvsync), country, checked(p.cystexclusive), text(p.cmbCystSnd)});
    }
    return std::nullopt;
}

std::optional<QString> EmulatorParams(const EmulatorSessions& sessions, const QString& shortPath)
{
    const std::optional<QString> options = OptionString(sessions);
    if (!options)
        return std::nullopt;
    const QString extra = sessions.panes.txtCmd ? sessions.panes.txtCmd->text() : QString();
    // The emulator can be taken without another check, because OptionString gives a text only when
    // visibleEmulator found a pane, and no pane changes in between.
    return emulatorParameters(*visibleEmulator(sessions), shortPath, *options, extra);
}

} // namespace quillon::sessions
