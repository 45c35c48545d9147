#pragma once

#include <QString>

#include <functional>

class DesktopOpener;
class PowerOff;
class Prompter;
struct Preferences;

enum class CompletionResult {
    ProgramCloses, // power-off requested or exit chosen: the main window is to close
    Reported,      // the success message was shown; the program stays open
};

// What happens after a job has completed, the first matching rule only:
// switch the computer off; else exit; else report the success and, when asked
// for, open the output file's folder once the message is closed. `done` runs
// when all of it has happened.
void RunCompletionActions(const Preferences& preferences, const QString& outputFileText,
                          Prompter& prompter, DesktopOpener& opener, PowerOff& powerOff,
                          std::function<void(CompletionResult)> done);
