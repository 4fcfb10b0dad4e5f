// Renders the program's icon, resources/desktop/quillon.svg (a drawing of our own: a cartridge
// with a dusk label and a quill pen across it), into the sizes the desktop and the window take:
// resources/program-icon/quillon-<size>.png at 16 to 256 pixels, and the 32 x 32
// resources/icons/quillon.xpm that the main window carries until the program gives it the set.
// Needs Qt's SVG image plugin (libqt6svg6).
//
//   g++ -std=c++20 -fPIC scripts/draw_icons.cpp -o /tmp/draw_icons \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icons resources

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QImage rendered(const QString& svg, int size)
{
    QImageReader reader(svg, "svg");
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull())
        std::fprintf(stderr, "%s: %s\n", qPrintable(svg), qPrintable(reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s resources-folder\n", argv[0]);
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    const QString svg = resources.filePath(QStringLiteral("desktop/quillon.svg"));
    resources.mkpath(QStringLiteral("program-icon"));
    for (const int size : kSizes) {
        const QImage image = rendered(svg, size);
        const QString png =
            resources.filePath(QStringLiteral("program-icon/quillon-%1.png").arg(size));
        if (image.isNull() || !image.save(png, "PNG"))
            return 1;
    }
    const QImage small = rendered(svg, 32);
    return !small.isNull() &&
                   small.save(resources.filePath(QStringLiteral("icons/quillon.xpm")), "XPM")
               ? 0
               : 1;
}
