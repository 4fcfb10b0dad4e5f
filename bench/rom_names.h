#pragma once

#include <QString>

#include <iterator>

namespace quillon::bench {

// Name i of n, all different: "Golden Axe 004211 (UE) [h1C].bin" and the like. A fifth of the
// titles hold an accented letter; the extensions are the four image extensions of "Rom files",
// in two letter cases, and two others.
inline QString romName(int i, int n)
{
    static const char* const titles[] = {"Golden Axe",      "Sonic the Hedgehog",
                                         "Streets of Rage", "Phantasy Star",
                                         "Shining Force",   "Ecco the Dolphin",
                                         "Gunstar Heroes",  "Landstalker",
                                         "Mega Bomberman",  "Earthworm Jim",
                                         "Ast\u00e9rix",    "Pok\u00e9mon Crystal",
                                         "\u00c9clair Run", "Strider",
                                         "Thunder Force"};
    static const char* const regions[] = {"(UE)", "(U)", "(E)", "(J)", "(JUE)", "(W)"};
    static const char* const tags[] = {"", " [h1C]", " [!]", " [b1]", " [t2]", " [f1]", " [a1]"};
    static const char* const extensions[] = {".bin", ".smd", ".md", ".1", ".BIN", ".gen", ".txt"};
    return QStringLiteral("%1 %2 %3%4%5")
        .arg(QString::fromUtf8(titles[i % std::size(titles)]))
        .arg((qint64(i) * 7919) % n, 6, 10, QLatin1Char('0'))
        .arg(QLatin1String(regions[(i / 3) % std::size(regions)]))
        .arg(QLatin1String(tags[(i / 5) % std::size(tags)]))
        .arg(QLatin1String(extensions[(i / 2) % std::size(extensions)]));
}

} // namespace quillon::bench
