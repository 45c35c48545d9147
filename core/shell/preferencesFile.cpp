/*
 * Maps Preferences and MainPreferences to the [Main] and [Default] sections of the preferences
 * file and back. Every read opens the file afresh and falls back on a per-key default. Every write
 * goes through writeInOrder, one key at a time, with failures shown in the prompter's error box.
 * The overwrite radio group is stored as three separate flags, so FlagsOf turns a policy into
 * flags and ApplyOverwriteFlags turns flags back into a policy.
 */
#include "core/shell/preferencesFile.h"

#include "core/base/iniFile.h"
#include "core/base/prompter.h"

#include <functional>

namespace {

// Section names. [Main] holds the values in force, and [Default] holds what Load Default brings
// back.
const QString Main = QStringLiteral("Main");
const QString Default = QStringLiteral("Default");

const QString OutputFileKey = QStringLiteral("Output File");
const QString TempDirKey = QStringLiteral("Temp Dir");
const QString OpenDirKey = QStringLiteral("Auto Open Dir");
const QString ExitKey = QStringLiteral("Auto Exit");
const QString TurnOffKey = QStringLiteral("Auto Turn Off");
const QString AskKey = QStringLiteral("Ask");
const QString OverwriteKey = QStringLiteral("Overwrite");
const QString RenameKey = QStringLiteral("Rename");
const QString ProfileKey = QStringLiteral("Profile");

// Runs the writes in order and stops at the first that fails, reporting it
// with the file's own error text in the application's error box.
bool writeInOrder(const ProgramInfo& info, Prompter& prompter,
                  const QList<std::function<bool(IniFile&)>>& writes) {
    // One IniFile serves the whole batch. Stopping at the first false keeps later keys from being
    // written after an earlier one failed.
    IniFile file(info.preferencesPath);
    for (const auto& write : writes) {
        if (!write(file)) {
            // The message is the file's own errorString, under the program's name as caption.
            prompter.error(info.programName, file.errorString());
            return false;
        }
    }
    return true;
}

} // namespace

// At most one flag is true. None gives three false flags, so writing None and reading it back
// clears the group again.
OverwriteFlags FlagsOf(OverwritePolicy policy) {
    return {policy == OverwritePolicy::Ask, policy == OverwritePolicy::Overwrite,
            policy == OverwritePolicy::Rename};
}

// Example with current Ask and flags {false, false, false}: the Ask step clears Ask to None and
// the other two steps change nothing, so the result is None. With {true, false, true}: Ask, then
// Overwrite is false but not current, then Rename wins.
OverwritePolicy ApplyOverwriteFlags(OverwritePolicy current, const OverwriteFlags& flags) {
    const auto apply = [&current](bool flag, OverwritePolicy button) {
        if (flag)
            current = button;
        else if (current == button)
            current = OverwritePolicy::None;
    };
    apply(flags.ask, OverwritePolicy::Ask);
    apply(flags.overwrite, OverwritePolicy::Overwrite);
    apply(flags.rename, OverwritePolicy::Rename);
    return current;
}

Preferences ReadPreferences(const ProgramInfo& info) {
    const IniFile file(info.preferencesPath);
    Preferences values;
    values.outputFile = file.readString(Main, OutputFileKey, QString());
    values.tempDir = file.readString(Main, TempDirKey, info.defaultTempDir);
    values.openDir = file.readFlag(Main, OpenDirKey, true);
    values.exitProgram = file.readFlag(Main, ExitKey, false);
    values.turnOff = file.readFlag(Main, TurnOffKey, false);
    // values.overwrite starts as the struct's Ask. When all three keys are absent, the defaults
    // {true, false, false} leave it at Ask.
    values.overwrite =
        ApplyOverwriteFlags(values.overwrite, {file.readFlag(Main, AskKey, true),
                                               file.readFlag(Main, OverwriteKey, false),
                                               file.readFlag(Main, RenameKey, false)});
    return values;
}

Preferences ReadDefaultPreferences(const ProgramInfo& info, const Preferences& current) {
    const IniFile file(info.preferencesPath);
    // Starting from the current values is what keeps tempDir unchanged, since [Default] has no
    // Temp Dir key.
    Preferences values = current;
    values.outputFile = file.readString(Default, OutputFileKey, QString());
    // Unlike [Main], an absent default leaves the open-folder box clear.
    values.openDir = file.readFlag(Default, OpenDirKey, false);
    values.exitProgram = file.readFlag(Default, ExitKey, false);
    values.turnOff = file.readFlag(Default, TurnOffKey, false);
    // This starts from the current choice, but any stored true flag replaces it. Three false flags
    // clear the group to None rather than keeping the current choice.
    values.overwrite =
        ApplyOverwriteFlags(values.overwrite, {file.readFlag(Default, AskKey, true),
                                               file.readFlag(Default, OverwriteKey, false),
                                               file.readFlag(Default, RenameKey, false)});
    return values;
}

bool WritePreferences(const ProgramInfo& info, const Preferences& values, Prompter& prompter) {
    // The flags are derived once, before the writes, and the lambdas capture them and the values
    // by reference.
    const OverwriteFlags flags = FlagsOf(values.overwrite);
    return writeInOrder(
        info, prompter,
        {
            [&](IniFile& f) { return f.writeString(Main, OutputFileKey, values.outputFile); },
            [&](IniFile& f) { return f.writeString(Main, TempDirKey, values.tempDir); },
            [&](IniFile& f) { return f.writeFlag(Main, OpenDirKey, values.openDir); },
            [&](IniFile& f) { return f.writeFlag(Main, ExitKey, values.exitProgram); },
            [&](IniFile& f) { return f.writeFlag(Main, TurnOffKey, values.turnOff); },
            [&](IniFile& f) { return f.writeFlag(Main, AskKey, flags.ask); },
            [&](IniFile& f) { return f.writeFlag(Main, OverwriteKey, flags.overwrite); },
            [&](IniFile& f) { return f.writeFlag(Main, RenameKey, flags.rename); },
        });
}

MainPreferences ReadMainPreferences(const ProgramInfo& info) {
    const IniFile file(info.preferencesPath);
    MainPreferences values;
    // 0 is the first profile when the key is absent. The stored value may also be -1.
    values.profile = file.readNumber(Main, ProfileKey, 0);
    values.outputFile = file.readString(Main, OutputFileKey, QString());
    return values;
}

bool WriteMainPreferences(const ProgramInfo& info, const MainPreferences& values,
                          Prompter& prompter) {
    // Profile is written before Output File, so a failed profile write leaves the output file key
    // untouched.
    return writeInOrder(
        info, prompter,
        {
            [&](IniFile& f) { return f.writeInteger(Main, ProfileKey, values.profile); },
            [&](IniFile& f) { return f.writeString(Main, OutputFileKey, values.outputFile); },
        });
}
