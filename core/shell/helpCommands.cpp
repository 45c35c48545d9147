/*
 * Carries out the Help button, the logo and maker links, and the About dialog's page list. The
 * first two hand a path or an address to the desktop opener, and the pages are fixed subpaths
 * appended to AddBackslash of the web address.
 */
#include "core/shell/helpCommands.h"

#include "core/base/desktopOpener.h"

void OpenHelp(const ProgramInfo& info, DesktopOpener& opener) {
    opener.openPath(info.helpFilePath);
}

void OpenMakerPage(const ProgramInfo& info, DesktopOpener& opener) {
    opener.openAddress(info.webAddress);
}

QList<ProjectPage> ProjectPages(const ProgramInfo& info) {
    const QString site = AddBackslash(info.webAddress);
    return {
        {QStringLiteral("Corvane downloads and release notes"), site + QStringLiteral("download/")},
        {QStringLiteral("Corvane user guide"), site + QStringLiteral("docs/")},
        {QStringLiteral("Writing your own output profiles"), site + QStringLiteral("profiles/")},
    };
}
