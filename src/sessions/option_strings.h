#pragma once

#include <QString>

#include <optional>

// The text each emulator receives, built from the controls of the visible pane. The pieces are
// joined without separators: their own blanks are the only ones, and the text is never
// trimmed.
namespace quillon::sessions {

class EmulatorSessions;

enum class Emulator { GenEm, KGen, Genecyst };

// CR LF, the end of every Genecyst piece.
inline const QString kLineBreak = QStringLiteral("\r\n");

struct GenEmOptions
{
    bool noJoy = false;   // Check1
    bool noSound = false; // Check2
    bool z80 = false;     // Check3
    bool fakeZ80 = false; // Check4
    bool modeX = false;   // chkmodex
    QString country;      // cmbCartLang's text
    int frame = 2;        // GenSlider's position
};

struct KGenOptions
{
    QString country;
    bool noSound = false; // chkKSom
    int frame = 1;        // KGenSlider's position
};

struct GenecystOptions
{
    bool fpuCopy = false;    // cystFPU
    bool rdtsc = false;      // cystTSC
    bool disableZ80 = false; // cystZ80
    bool fakeZ80 = false;    // cystfakez80
    bool forceFm = false;    // cystforceFM
    bool noFm = false;       // cystfm
    bool noDac = false;      // cystDAC
    bool cpuSkip = false;    // cystskip
    bool waitVsync = false;  // cystvsync
    QString country;
    bool exclusive = false; // cystexclusive
    QString soundRate;      // cmbCystSnd's text
};

QString genEmOptionString(const GenEmOptions& o);
QString kGenOptionString(const KGenOptions& o);
QString genecystOptionString(const GenecystOptions& o);

// The image path as it goes into a command line: quoted by the layer's word rules when it holds
// a blank or a quote, so it stays one argument; as it is otherwise.
QString imagePathPiece(const QString& shortPath);

// The emulator parameters: the path piece ("-run " before it for Genecyst), the option string,
// one blank and the extra command text.
QString emulatorParameters(Emulator emu, const QString& shortPath, const QString& options,
                           const QString& extra);

// The emulator of the first visible pane (TabGen, TabK, TabCyst); nothing when none is.
std::optional<Emulator> visibleEmulator(const EmulatorSessions& sessions);

// The option string of the visible pane; nothing when no pane is visible.
std::optional<QString> OptionString(const EmulatorSessions& sessions);

// The whole emulator parameters of the visible pane for the image at shortPath, with the extra
// command box's text; nothing when no pane is visible.
std::optional<QString> EmulatorParams(const EmulatorSessions& sessions, const QString& shortPath);

} // namespace quillon::sessions
