#include "app/corvaneApp.h"

#include "app/shellWindows.h"
#include "core/profiles/profileCatalogue.h"
#include "gui/base/corvaneResources.h"
#include "gui/desktop/jobDesktopFeedback.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/profiles/outputSettingsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>

namespace {

// The menu entry's name, without ".desktop"; the icon has the same name.
const QString DesktopEntryName = QStringLiteral("org.example.corvane.Corvane");

} // namespace

CorvaneApp::CorvaneApp(const QString& appFolder, const QStringList& arguments)
    : m_info(ProgramInfo::forAppDir(appFolder)) {
    QApplication::setApplicationName(m_info.programName);
    // The desktop matches the windows to the menu entry by this name; the
    // icon set on the application is shared by every window and dialog.
    QGuiApplication::setDesktopFileName(DesktopEntryName);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/corvane.svg")));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ApplyCorvaneStyle(*app);

    // The main window comes first; the message boxes belong to it, also those
    // asked while the command line is read, before it is shown.
    m_mainForm = std::make_unique<TMainForm>(m_info, &m_model, &m_prompter, &m_opener,
                                             &m_fileDialogs, &m_folderChooser);
    m_prompter = MessageBoxPrompter(m_mainForm.get());
    // The profile list is filled once; profiles added later show at the next start.
    m_mainForm->cmbProfile()->addItems(ProfileCatalogue(m_info.profilesDir));
    m_mainForm->runCommandLine(arguments);

    // Then the dialogs that live as long as the program: About, the output
    // settings and the preferences (which read Preferences.ini when made).
    m_opSettingForm =
        std::make_unique<TopSettingForm>(m_encodingChoices, m_settingsPrompter, m_mainForm.get());
    m_settingsPrompter = MessageBoxPrompter(m_opSettingForm.get());
    connectOtherParts();
}

CorvaneApp::~CorvaneApp() = default;

void CorvaneApp::show() {
    m_mainForm->show();
}

void CorvaneApp::connectOtherParts() {
    // Where the other parts of the program meet the main window:
    // - startRequested / stopRequested: the join job;
    // - outputSettingsRequested and profileChanged(index): the output settings
    //   dialog and the profile catalogue, which also fills cmbProfile;
    // - generalSettingsRequested, firstShown and closing: the preferences
    //   dialog and the stored profile position and output file;
    // - aboutRequested, helpRequested and makerPageRequested: About and help.
    TMainForm* form = m_mainForm.get();
    // About, the preferences dialog (which loads Preferences.ini into
    // m_preferences before the job can read it), help and the maker's page.
    m_shellWindows = std::make_unique<ShellWindows>(*m_mainForm, m_info, m_preferences, m_prompter,
                                                    m_opener, m_fileDialogs, m_folderChooser);
    m_job = new JobWindowBinding({m_info, &m_model, &m_encodingChoices, &m_preferences, &m_prompter,
                                  &m_opener, &m_powerOff, nullptr},
                                 form);
    // The desktop hears of the job's progress and outcome too.
    new JobDesktopFeedback(
        m_job->job(), *form,
        DesktopSignals(QDBusConnection::sessionBus(),
                       DesktopEntryName + QStringLiteral(".desktop")),
        [form] { return form->edtOutputFile()->text(); }, this);
    connect(form, &TMainForm::profileChanged, this, [this] { cmbProfileChange(); });
    connect(form, &TMainForm::outputSettingsRequested, m_opSettingForm.get(), &QWidget::show);
}

void CorvaneApp::cmbProfileChange() {
    ApplyChosenProfile(m_encodingChoices, m_info.profilesDir,
                       m_mainForm->cmbProfile()->currentText());
}
