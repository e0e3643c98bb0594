// svgrender: renders the programs' pictures from their SVG sources at build time. A manifest line
// names one picture: "<output> <width>x<height> <source.svg> [token=value ...]"; every "@token@"
// of the source is replaced by its value first, so one drawing serves every look and state.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// One manifest line. Token names are stored without their @ signs, and line is kept so that
// render() can name the line in its messages.
struct Picture {
    QString output;
    QSize size;
    QString source;
    QHash<QString, QString> tokens;
    int line = 0;
};

// Returns false throughout, so callers can report and leave with a single return statement.
bool fail(const QString& text)
{
    std::fprintf(stderr, "svgrender: %s\n", qPrintable(text));
    return false;
}

bool parseLine(const QString& text, int number, Picture* picture)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // value(1) gives an empty string when the word is missing, so a short line fails the match
    // instead of reading out of range.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(words.value(1));
    if (words.size() < 3 || !size.hasMatch())
        return fail(QStringLiteral("line %1: expected \"<output> <w>x<h> <source> [token=value ...]\"").arg(number));
    picture->output = words.at(0);
    picture->size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    picture->source = words.at(2);
    picture->line = number;
    for (int i = 3; i < words.size(); ++i) {
        const int eq = words.at(i).indexOf('=');
        // Refuses a missing "=" (-1) and an empty name (0). Only the first "=" splits, so "a=b=c"
        // gives a the value "b=c". Values cannot hold spaces, as the line was split on them.
        if (eq <= 0)
            return fail(QStringLiteral("line %1: \"%2\" is no token=value").arg(number).arg(words.at(i)));
        picture->tokens.insert(words.at(i).left(eq), words.at(i).mid(eq + 1));
    }
    // Also catches zero sides and numbers too large for an int, which toInt() turns into 0.
    if (picture->size.isEmpty() || picture->size.width() > 4096 || picture->size.height() > 4096)
        return fail(QStringLiteral("line %1: size out of range").arg(number));
    return true;
}

bool render(const Picture& p, const QDir& sources, const QDir& outputs)
{
    QFile file(sources.filePath(p.source));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("line %1: cannot read %2").arg(p.line).arg(file.fileName()));
    QString svg = QString::fromUtf8(file.readAll());
    // The hash has no fixed order, so the result is predictable only while no value contains
    // another token.
    for (auto it = p.tokens.cbegin(); it != p.tokens.cend(); ++it)
        svg.replace('@' + it.key() + '@', it.value());
    // A leftover such as @fill@ stops the picture, so a forgotten value is not drawn. "@media {"
    // passes, having no closing @ right after the name.
    const QRegularExpressionMatch left = QRegularExpression(QStringLiteral("@[a-z][a-z0-9_]*@")).match(svg);
    if (left.hasMatch())
        return fail(QStringLiteral("line %1: %2 has no value for %3").arg(p.line).arg(p.source, left.captured()));

    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return fail(QStringLiteral("line %1: %2 is no valid SVG").arg(p.line).arg(p.source));
    QImage image(p.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        renderer.render(&painter);
    }
    const QString path = outputs.filePath(p.output);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot make the folder of %1").arg(path));
    // save() writes to a device here, so the format comes from the output's suffix: "icon.PNG"
    // gives "png".
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    // The target is replaced only by commit(); a failure before that leaves an earlier picture as
    // it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, format.constData()) || !out.commit())
        return fail(QStringLiteral("cannot write %1 as %2").arg(path, QString::fromLatin1(format)));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Text in the drawings needs fonts, which need a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A build has no session folder; a private one keeps Qt from warning about it.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Both variables must be set before this, since Qt reads them while starting. runtime is
    // declared earlier, so its folder outlives the application.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        fail(QStringLiteral("usage: svgrender <manifest> <source folder> <output folder> <stamp file>"));
        return 2;
    }
    QFile manifest(args.at(1));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(QStringLiteral("cannot read %1").arg(args.at(1)));
        return 1;
    }
    const QDir sources(args.at(2));
    const QDir outputs(args.at(3));
    QTextStream in(&manifest);
    int number = 0;
    int count = 0;
    bool ok = true;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so messages give the manifest's real
        // line numbers.
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        Picture picture;
        // ok stands last, so later pictures are still rendered after a failure and one run reports
        // all bad lines, while a false ok stays false.
        ok = parseLine(line, number, &picture) && render(picture, sources, outputs) && ok;
        ++count;
    }
    // Leaving here keeps the stamp unwritten when a picture failed.
    if (!ok)
        return 1;
    // The stamp tells the build that every picture of this manifest is current.
    QSaveFile stamp(args.at(4));
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(QByteArray::number(count) + '\n') < 0 || !stamp.commit()) {
        fail(QStringLiteral("cannot write %1").arg(args.at(4)));
        return 1;
    }
    return 0;
}
