#include "cli/cliJoin.h"

#include "cli/cliInputs.h"
#include "cli/cliProfiles.h"
#include "cli/progressPrinter.h"
#include "core/base/pathText.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferencesFile.h"
#include "core/tasks/taskEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

// The caption of the question the job asks before replacing an existing output.
const QString FileExistsCaption = QStringLiteral("File Exists");

OverwritePolicy policyFor(ExistingOutput existing) {
    switch (existing) {
    case ExistingOutput::Overwrite:
        return OverwritePolicy::Overwrite;
    case ExistingOutput::Rename:
        return OverwritePolicy::Rename;
    case ExistingOutput::Refuse:
        break;
    }
    // The job's own check finds the existing output (after adding the
    // profile's extension) and asks; the question is answered No.
    return OverwritePolicy::Ask;
}

// A relative path names a file or folder in the folder the program was
// started in. Nothing else changes, so a trailing "/" still says "no file name".
QString absolutePath(const QString& path) {
    if (QFileInfo(path).isAbsolute())
        return path;
    return AddBackslash(QDir::currentPath()) + path;
}

} // namespace

CliJoin::CliJoin(const QString& appFolder, CliOptions options, bool terminal, std::FILE* out,
                 std::FILE* err, QObject* parent)
    : QObject(parent), m_info(ProgramInfo::forAppDir(appFolder)), m_options(std::move(options)),
      m_terminal(terminal), m_out(out), m_err(err) {}

CliJoin::~CliJoin() = default;

void CliJoin::printLine(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

void CliJoin::start() {
    const ProfileChoice profile = ChooseProfile(m_info, m_options.profile);
    if (!profile.error.isEmpty()) {
        fail({profile.error});
        return;
    }
    m_profile = profile.name;
    if (!ApplyChosenProfile(m_choices, m_info.profilesDir, m_profile)) {
        fail({QStringLiteral("the profile \"%1\" cannot be read").arg(m_profile)});
        return;
    }
    const QStringList bad = CheckInputs(m_options.inputs);
    if (!bad.isEmpty()) {
        fail(bad);
        return;
    }

    // The preferences of the window, read only. The after-job actions
    // (opening the output folder, closing, switching off) are the window's.
    m_preferences = ReadPreferences(m_info);
    if (!m_options.tempDir.isEmpty())
        m_preferences.tempDir = absolutePath(m_options.tempDir);
    m_preferences.overwrite = policyFor(m_options.existing);
    m_preferences.openDir = false;
    m_preferences.exitProgram = false;
    m_preferences.turnOff = false;

    m_view.outputText = absolutePath(m_options.output);
    addInputs();
}

void CliJoin::addInputs() {
    // A file named twice is joined twice, as the command line lists it.
    m_prompter.answerQuestion = [](const QString&, const QString&) { return true; };
    m_editor = new TaskEditor(m_tasks, m_prompter, m_info.programName, this);
    // Each input on its own, so that every one may be a .tmp list file; the
    // editor keeps them in command-line order while it walks folders.
    for (const QString& input : m_options.inputs)
        m_editor->AddCommandLine({input});
    if (m_editor->busy()) {
        connect(m_editor, &TaskEditor::busyChanged, this, [this](bool busy) {
            if (!busy)
                startJob();
        });
        return;
    }
    QTimer::singleShot(0, this, &CliJoin::startJob);
}

void CliJoin::noteDuplicates() {
    QSet<QString> seen;
    QStringList twice;
    for (const JobEntry& entry : JobRequest::EntriesOf(m_tasks)) {
        if (seen.contains(entry.inputFile) && !twice.contains(entry.inputFile))
            twice << entry.inputFile;
        seen.insert(entry.inputFile);
    }
    for (const QString& path : twice)
        printLine(m_err, QStringLiteral("corvane-cli: %1 is listed more than once and is joined "
                                        "each time")
                             .arg(path));
}

void CliJoin::startJob() {
    if (m_finished)
        return;
    if (m_prompter.errorCount() > 0) {
        fail({}); // an input could not be read: its reason is among the messages
        return;
    }
    noteDuplicates();

    m_prompter.answerQuestion = [this](const QString& caption, const QString&) {
        if (caption == FileExistsCaption)
            m_refusals << QStringLiteral("%1 exists; give --overwrite or --rename to replace "
                                         "it or to write beside it")
                              .arg(m_view.outputText);
        return false;
    };
    JoinJobContext context;
    context.info = m_info;
    context.tasks = &m_tasks;
    context.choices = &m_choices;
    context.preferences = &m_preferences;
    context.prompter = &m_prompter;
    context.opener = &m_noDesktop;
    context.powerOff = &m_noDesktop;
    context.view = &m_view;
    m_job = std::make_unique<JoinJob>(context);
    const JobRequest request{m_view.outputText, m_profile, JobRequest::EntriesOf(m_tasks)};
    m_printer = new ProgressPrinter(*m_job, request.entries, m_terminal, m_out, this);
    connect(m_job.get(), &JoinJob::ended, this, &CliJoin::jobEnded);

    printLine(m_out, QStringLiteral("Profile: %1 (%2)").arg(m_profile, m_choices.outputExt));
    m_job->start(request);
    // A refusal at Start shows its message and leaves the job idle; a job that
    // could not even prepare its temp folder has ended already.
    if (!m_finished && m_job->state() == JobState::Idle)
        fail({});
}

void CliJoin::jobEnded(JoinJob::Ending ending) {
    switch (ending) {
    case JoinJob::Ending::Completed:
        if (QFileInfo(m_job->joinTarget()).isFile()) {
            finish(0);
            return;
        }
        fail({QStringLiteral("the output file %1 was not written").arg(m_job->joinTarget())});
        return;
    case JoinJob::Ending::Cancelled:
        // Only a stop signal cancels a job here.
        finish(m_signal ? 128 + m_signal : 1);
        return;
    case JoinJob::Ending::Failed:
        fail({});
        return;
    }
}

void CliJoin::interrupt(int signalNumber) {
    if (m_finished || m_signal)
        return;
    m_signal = signalNumber;
    if (m_job && m_job->state() != JobState::Idle) {
        // The job removes its intermediates, ends the encoder and then ends as cancelled.
        m_job->stop();
        return;
    }
    // Still adding the inputs: nothing has been written yet.
    finish(128 + signalNumber);
}

void CliJoin::fail(const QStringList& reasons) {
    finish(1, reasons);
}

void CliJoin::finish(int exitStatus, const QStringList& reasons) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_printer)
        m_printer->finish();
    // What the boxes said, one line each: the result after a success, the
    // reasons after anything else. Questions were answered already; what
    // mattered of them is among the reasons.
    std::FILE* stream = exitStatus == 0 ? m_out : m_err;
    const QString prefix = exitStatus == 0 ? QString() : QStringLiteral("corvane-cli: ");
    for (const QString& reason : reasons + m_refusals)
        printLine(m_err, QStringLiteral("corvane-cli: ") + reason);
    for (const CliPrompter::Message& message : m_prompter.messages())
        if (message.kind != CliPrompter::Kind::Question)
            printLine(stream, prefix + CliPrompter::OneLine(message.text));
    if (exitStatus == 0)
        printLine(m_out, QStringLiteral("Output file: %1").arg(m_job->joinTarget()));
    // The window offers the log in its failure box; here its place is said.
    else if (exitStatus == 1 && m_job && !m_job->logPath().isEmpty())
        printLine(
            m_err,
            QStringLiteral("corvane-cli: what the encoder printed is in %1").arg(m_job->logPath()));
    emit finished(exitStatus);
}
