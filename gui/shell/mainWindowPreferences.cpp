#include "gui/shell/mainWindowPreferences.h"

#include "core/base/iniFile.h"
#include "core/base/prompter.h"
#include "core/shell/preferencesFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace {

const QString WindowSection = QStringLiteral("Window");
const QString GeometryKey = QStringLiteral("Geometry");

} // namespace

void RestoreMainWindowPreferences(const ProgramInfo& info, QComboBox& profiles,
                                  QLineEdit& outputFile,
                                  const std::function<void()>& profileChange) {
    const MainPreferences stored = ReadMainPreferences(info);
    if (profiles.count() > 0) {
        const int position =
            stored.profile >= 0 && stored.profile < profiles.count() ? stored.profile : -1;
        {
            // The change handling runs exactly once below, whether or not the
            // selection moved, so the list's own signal must not run it too.
            const QSignalBlocker quiet(profiles);
            profiles.setCurrentIndex(position);
        }
        if (profileChange)
            profileChange();
    }
    outputFile.setText(stored.outputFile);
}

bool StoreMainWindowPreferences(const ProgramInfo& info, const QComboBox& profiles,
                                const QLineEdit& outputFile, Prompter& prompter) {
    return WriteMainPreferences(info, {profiles.currentIndex(), outputFile.text()}, prompter);
}

bool RestoreMainWindowGeometry(const ProgramInfo& info, QWidget& window) {
    const QString text = IniFile(info.preferencesPath).readString(WindowSection, GeometryKey, {});
    if (text.isEmpty())
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // restoreGeometry refuses data that is not a saved geometry, and moves a
    // window that would lie off every screen back onto one.
    return decoded && window.restoreGeometry(*decoded);
}

bool StoreMainWindowGeometry(const ProgramInfo& info, const QWidget& window, Prompter& prompter) {
    IniFile file(info.preferencesPath);
    if (file.writeString(WindowSection, GeometryKey,
                         QString::fromLatin1(window.saveGeometry().toBase64())))
        return true;
    prompter.error(info.programName, file.errorString());
    return false;
}
