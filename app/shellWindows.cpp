/*
 * Makes the About and preferences dialogs once, when constructed, and connects the main window's
 * shell signals to them, to help and to the maker's page. The preferences dialog reaches the main
 * window's output file only through the callbacks in SettingFormLinks, so it works without knowing
 * TMainForm. The stored profile position and output file are restored on the window's first
 * showing and written back when it closes. The geometry is restored at once, so it is in place
 * before the window is first shown.
 */
#include "app/shellWindows.h"

#include "core/shell/helpCommands.h"
#include "gui/mainwindow/fileDialogs.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/shell/aboutForm.h"
#include "gui/shell/mainWindowPreferences.h"
#include "gui/shell/settingForm.h"

#include <QComboBox>
#include <QLineEdit>

ShellWindows::ShellWindows(TMainForm& form, const ProgramInfo& info, Preferences& preferences,
                           Prompter& mainPrompter, DesktopOpener& opener, FileDialogs& fileDialogs,
                           FolderChooser& folderChooser, Prompter* settingsPrompter)
    : m_form(form), m_info(info), m_mainPrompter(mainPrompter), m_opener(opener) {
    m_aboutForm = std::make_unique<TAboutForm>(m_info, m_opener, &m_form);

    SettingFormLinks links;
    // Both output file callbacks read and write the main window's field directly, so the
    // preferences dialog always sees the current text.
    links.mainOutputFile = [this] { return m_form.edtOutputFile()->text(); };
    links.setMainOutputFile = [this](const QString& text) {
        m_form.edtOutputFile()->setText(text);
    };
    // fileDialogs is captured by reference, so it must outlive the preferences dialog. An empty
    // name from saveOutputFile becomes nullopt, so the dialog gets no choice instead of a blank
    // path.
    links.browseOutputFile = [&fileDialogs](QWidget* owner) -> std::optional<QString> {
        const QString chosen = fileDialogs.saveOutputFile(owner);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    };
    m_settingForm = std::make_unique<TSettingForm>(preferences, m_info, &m_form, std::move(links),
                                                   folderChooser, settingsPrompter);

    connect(&m_form, &TMainForm::generalSettingsRequested, m_settingForm.get(), &QWidget::show);
    connect(&m_form, &TMainForm::aboutRequested, m_aboutForm.get(), &QWidget::show);
    connect(&m_form, &TMainForm::helpRequested, this, [this] { OpenHelp(m_info, m_opener); });
    connect(&m_form, &TMainForm::makerPageRequested, this,
            [this] { OpenMakerPage(m_info, m_opener); });
    connect(&m_form, &TMainForm::firstShown, this, [this] {
        QComboBox& profiles = *m_form.cmbProfile();
        // The callback re-emits profileChanged with the restored index, so the code that listens
        // for it loads that profile just as if the user had picked it.
        RestoreMainWindowPreferences(m_info, profiles, *m_form.edtOutputFile(), [this, &profiles] {
            emit m_form.profileChanged(profiles.currentIndex());
        });
    });
    connect(&m_form, &TMainForm::closing, this, [this] {
        // After one failed write the file cannot take the next either: one box is enough.
        if (StoreMainWindowPreferences(m_info, *m_form.cmbProfile(), *m_form.edtOutputFile(),
                                       m_mainPrompter))
            StoreMainWindowGeometry(m_info, m_form, m_mainPrompter);
    });
    // The window opens where and as large as it was left.
    RestoreMainWindowGeometry(m_info, m_form);
}

ShellWindows::~ShellWindows() = default;
