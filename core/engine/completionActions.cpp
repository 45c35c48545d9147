#include "core/engine/completionActions.h"

#include "core/base/programInfo.h"
#include "core/engine/powerOff.h"
#include "core/base/desktopOpener.h"
#include "core/shell/preferences.h"
#include "core/base/prompter.h"

CompletionResult RunCompletionActions(const Preferences& preferences, const QString& outputFileText,
                                      Prompter& prompter, DesktopOpener& opener,
                                      PowerOff& powerOff) {
    if (preferences.turnOff) {
        // The request only starts the shutdown; the program closes its window
        // meanwhile, so its preferences are stored.
        powerOff.powerOff();
        return CompletionResult::ProgramCloses;
    }
    if (preferences.exitProgram)
        return CompletionResult::ProgramCloses;
    prompter.information(QStringLiteral("Complete"),
                         QStringLiteral("The joining is completed successfully."));
    // The folder of the output box, which is also where a renamed output went.
    if (preferences.openDir)
        opener.openPath(FolderPart(outputFileText));
    return CompletionResult::Reported;
}
