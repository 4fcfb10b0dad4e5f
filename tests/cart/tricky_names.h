#pragma once

#include <QString>
#include <QStringList>

namespace quillon::test {

// Names of a ROM folder that the quick keys could get wrong: accents and case, blanks, digits,
// extensions, names that differ only in case or blanks (equal keys), and many names sharing
// long beginnings, so that the sort goes past several eight-byte steps of its keys.
inline QStringList trickyNames()
{
    QStringList names{"Golden Axe 04211 (UE) [h1C].bin",
                      "golden axe 04211 (ue) [h1c].BIN",
                      "GoldenAxe04211(UE)[h1C].bin",
                      "Golden Axe II (W).smd",
                      "Golden Axe.bin",
                      "Pok\u00e9mon Crystal.md",
                      "Pokemon Crystal.md",
                      "POK\u00c9MON CRYSTAL.MD",
                      "\u00c9clair.1",
                      "eclair.1",
                      "Eclair 2.1",
                      "Sonic 2.bin",
                      "sonic2.bin",
                      "Sonic  2.bin",
                      "10 Pin.bin",
                      "9 Pin.bin",
                      "_demo.bin",
                      "readme",
                      "a.b.smd",
                      "Stra\u00dfe.bin",
                      "Strasse.bin",
                      "\u00c5ngstr\u00f6m.bin",
                      "Zoom.bin",
                      "Sonic 2.bin"};
    for (int i = 0; i < 120; ++i) {
        const QString number = QString::number((i * 37) % 60).rightJustified(5, '0');
        names.append(QStringLiteral("Phantasy Star IV %1 (U) [!]%2")
                         .arg(number, i % 3 == 0 ? ".bin" : ".BIN"));
        if (i % 10 == 0)
            names.append(QStringLiteral("phantasy starIV %1 (u) [!].bin").arg(number));
    }
    return names;
}

} // namespace quillon::test
