#include "core/engine/completionActions.h"

#include "core/base/desktopOpener.h"
#include "core/base/programInfo.h"
#include "core/base/prompter.h"
#include "core/engine/powerOff.h"
#include "core/shell/preferences.h"

void RunCompletionActions(const Preferences& preferences, const QString& outputFileText,
                          Prompter& prompter, DesktopOpener& opener, PowerOff& powerOff,
                          std::function<void(CompletionResult)> done) {
    if (preferences.turnOff) {
        // The request only starts the shutdown; the program closes its window
        // meanwhile, so its preferences are stored.
        powerOff.powerOff();
        done(CompletionResult::ProgramCloses);
        return;
    }
    if (preferences.exitProgram) {
        done(CompletionResult::ProgramCloses);
        return;
    }
    // The folder of the output box, which is also where a renamed output went;
    // it opens once the user has read the message.
    const QString folder = preferences.openDir ? FolderPart(outputFileText) : QString();
    prompter.information(QStringLiteral("Complete"),
                         QStringLiteral("The joining is completed successfully."),
                         [&opener, folder, done = std::move(done)] {
                             if (!folder.isNull())
                                 opener.openPath(folder);
                             done(CompletionResult::Reported);
                         });
}
