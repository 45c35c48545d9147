#include "cli/cliInputs.h"

#include "core/base/programInfo.h"
#include "core/tasks/commandLine.h"
#include "core/tasks/taskEditor.h"

#include <QFileInfo>

namespace {

QString checkEntry(const QString& entry) {
    const QFileInfo info(entry);
    if (!info.exists())
        return QStringLiteral("%1 does not exist").arg(entry);
    if (info.isDir()) {
        if (ListVideoFiles(entry).isEmpty())
            return QStringLiteral("the folder %1 holds no video file").arg(entry);
        return QString();
    }
    if (!IsListedType(entry, InputTypes()))
        return QStringLiteral("%1 is not a video type Corvane reads (%2)")
            .arg(entry, InputTypes().join(QStringLiteral(", ")));
    return QString();
}

} // namespace

QStringList CheckInputs(const QStringList& inputs) {
    QStringList reasons;
    for (const QString& input : inputs) {
        // Each input on its own: a .tmp list file stands for its lines.
        const CommandLineEntries line = ReadCommandLine({input});
        if (line.failed) {
            reasons << line.error;
            continue;
        }
        for (const QString& entry : line.entries) {
            if (entry.isEmpty())
                continue; // an empty line of a list file, which the window passes over too
            const QString reason = checkEntry(entry);
            if (!reason.isEmpty())
                reasons << reason;
        }
    }
    return reasons;
}
