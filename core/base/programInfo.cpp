#include "core/base/programInfo.h"

#include "core/base/iniFile.h"

#include <QDir>
#include <QFile>
#include <QStringBuilder>

#include <unistd.h>

namespace {

// access() is asked rather than the permission bits: it also knows about
// read-only mounts and immutable files, which stop root as well.
bool isWritableFolder(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// An XDG base folder: the variable when it names an absolute path, otherwise
// the given folder under the home folder. Ends in "/".
QString xdgFolder(const char* variable, const QString& underHome) {
    const QString set = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(set))
        return AddBackslash(set);
    return AddBackslash(QDir::homePath()) + underHome;
}

// The user's copy of the preferences. On its first use it starts as a copy of
// the one that comes with the program, so the shipped [Default] section and
// any settings an administrator put there still apply.
QString userPreferences(const QString& shipped) {
    const QString folder =
        xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config/")) + QStringLiteral("Corvane/");
    const QString path = folder + QStringLiteral("Preferences.ini");
    if (!QFile::exists(path) && QDir().mkpath(folder) && QFile::copy(shipped, path))
        // The shipped copy is read-only; the user's copy must not be.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
    return path;
}

} // namespace

ProgramInfo ProgramInfo::forAppDir(const QString& folder) {
    ProgramInfo info;
    info.appDir = AddBackslash(folder);
    info.encoderPath = info.appDir + QStringLiteral("asapi.dll");
    info.helpFilePath = info.appDir + QStringLiteral("CorvaneHelp.chm");
    info.profilesDir = info.appDir + QStringLiteral("Profiles/");
    const QString shippedPreferences = info.appDir + QStringLiteral("Preferences.ini");
    // The version belongs to the program, so it comes from the copy that was
    // installed with it, not from a user's copy an older version seeded.
    info.programVersion =
        IniFile(shippedPreferences)
            .readString(QStringLiteral("Main"), QStringLiteral("Version"), QStringLiteral("1.5"));
    if (isWritableFolder(info.appDir)) {
        info.preferencesPath = shippedPreferences;
        info.defaultTempDir = info.appDir + QStringLiteral("temp/");
    } else {
        info.preferencesPath = userPreferences(shippedPreferences);
        const QString cache = UserCacheFolder();
        // The job makes the temp folder itself, one level deep, as it does
        // beside the program; the folders above it must exist for that.
        QDir().mkpath(cache);
        info.defaultTempDir = cache + QStringLiteral("temp/");
    }
    return info;
}

QString UserCacheFolder() {
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache/")) + QStringLiteral("Corvane/");
}

const QStringList& InputTypes() {
    static const QStringList types{".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf"};
    return types;
}

const QStringList& OutputTypes() {
    static const QStringList types{".avi", ".mpg", ".mp4", ".wmv", ".mov", ".vob", ".asf", ".flv"};
    return types;
}

// One "U Files (*T)|*T|" pair per type, U being the type without its dot in upper case.
static QString typePairs(const QStringList& types) {
    QString pairs;
    for (const QString& type : types) {
        const QString upper = type.mid(1).toUpper();
        pairs += upper % QStringLiteral(" Files (*") % type % QStringLiteral(")|*") % type %
                 QLatin1Char('|');
    }
    return pairs;
}

QString InputMask() {
    QString mask;
    for (const QString& type : InputTypes())
        mask += QLatin1Char('*') % type % QLatin1Char(';');
    return mask;
}

QString SaveDialogFilter() {
    return typePairs(OutputTypes()) + QStringLiteral("All Files (*.*)|*.*");
}

QString OpenDialogFilter() {
    const QString mask = InputMask();
    return QStringLiteral("All Support Files(") % mask % QStringLiteral(")|") % mask %
           QLatin1Char('|') % typePairs(InputTypes()) % QStringLiteral("All Files (*.*)|*.*");
}

QString ToQtFilter(const QString& filter) {
    // Qt reads the patterns from the parentheses that end each description and
    // separates them with blanks, so each entry is rebuilt in that form.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(open);
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        entries << description + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}
