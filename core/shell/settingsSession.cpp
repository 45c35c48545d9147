/*
 * Implements the settings dialog's lifecycle on the Preferences object it references. begin sets
 * the output file and copies everything into m_snapshot, store writes m_values to [Main], restore
 * copies the snapshot back, and loadDefault replaces m_values after a Yes. Because m_values is a
 * reference, every change here is at once the preferences in force.
 */
#include "core/shell/settingsSession.h"

#include "core/base/prompter.h"
#include "core/shell/preferencesFile.h"

void SettingsSession::begin(const QString& mainOutputFile) {
    m_values.outputFile = mainOutputFile;
    m_snapshot = m_values;
}

bool SettingsSession::store() {
    return WritePreferences(m_info, m_values, m_prompter);
}

void SettingsSession::restore() {
    m_values.outputFile = m_snapshot.outputFile;
    m_values.tempDir = m_snapshot.tempDir;
    m_values.openDir = m_snapshot.openDir;
    m_values.exitProgram = m_snapshot.exitProgram;
    m_values.turnOff = m_snapshot.turnOff;
    // FlagsOf followed by ApplyOverwriteFlags yields the snapshot's policy in each case, None
    // included, since all-false flags clear whatever is current.
    m_values.overwrite = ApplyOverwriteFlags(m_values.overwrite, FlagsOf(m_snapshot.overwrite));
}

void SettingsSession::loadDefault(std::function<void()> loaded) {
    m_prompter.question(QStringLiteral("Load Default"),
                        QStringLiteral("Are you sure to load the default preferences?"),
                        [this, loaded = std::move(loaded)](bool yes) {
                            if (!yes)
                                return;
                            // This writes through the reference into the preferences in force,
                            // which the dialog's controls show once `loaded` runs.
                            m_values = ReadDefaultPreferences(m_info, m_values);
                            if (loaded)
                                loaded();
                        });
}
