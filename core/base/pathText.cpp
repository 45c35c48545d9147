/*
 * Splits and joins paths by searching the text for the last "/" and the last ".", and never
 * touches the file system. ExtensionOf works only on the FileNamePart result, so a dot inside a
 * folder name is never read as an extension.
 */
#include "core/base/pathText.h"

#include <cmath>

QString AddBackslash(const QString& folder) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString FolderPart(const QString& path) {
    // For "/a/b.avi" the last slash is at 2, which gives "/a". A slash at index 0 is the root, and
    // left(0) would have given empty text.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString FileNamePart(const QString& path) {
    // With no slash, lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionOf(const QString& path) {
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString FileNameWithoutExt(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // This test covers two cases. With no dot at all, -1 is never past the slash. With a dot
    // inside a folder, "a.b/c" has its dot at 1, before the slash at 3.
    if (dot <= slash)
        return name;
    return name.left(dot);
}

QString LowerAscii(const QString& text) {
    QString lower = text;
    // Only code points A-Z move, by 32. Non-ASCII capitals stay as they are.
    for (QChar& c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return lower;
}

qint64 RoundHalfEven(double value) {
    return static_cast<qint64>(std::nearbyint(value)); // the default rounding mode is to even
}
