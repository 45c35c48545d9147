/*
 * Runs one join from Start to its end. It checks the request and may ask before overwriting. It
 * converts each entry to an intermediate .avi in a locked job folder, joins those files into the
 * output, and then checks the joined file's play time. Each step is its own encoder run; chunkRead
 * feeds the log and the status reader that moves JobProgress, and ended goes to the conversion or
 * join handler according to m_joining. Every ending goes through a message box whose close calls
 * finishJob, which frees the folder and the log, unlocks the view and returns to Idle.
 */
#include "core/engine/joinJob.h"

#include "core/base/desktopOpener.h"
#include "core/base/prompter.h"
#include "core/engine/completionActions.h"
#include "core/engine/jobFailure.h"
#include "core/engine/jobView.h"
#include "core/engine/optionBuilder.h"
#include "core/engine/startChecks.h"
#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// These texts go into each row's Status field as the job moves; Stop and Error mark the rows where
// a cancel or a failure left them.
const QString StatusConverting = QStringLiteral("Converting");
const QString StatusWaiting = QStringLiteral("Waiting for joining");
const QString StatusStop = QStringLiteral("Stop");
const QString StatusJoining = QStringLiteral("Joining");
const QString StatusComplete = QStringLiteral("Complete");
const QString StatusError = QStringLiteral("Error");

// Makes one folder (its parent must exist). Returns the system's reason on failure.
bool makeFolder(const QString& folder, QString* reason) {
    // An existing folder counts as made. Otherwise only its last level is created, so a missing
    // parent fails with the system's reason.
    if (QFileInfo(folder).isDir())
        return true;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return true;
    *reason = qt_error_string(errno);
    return false;
}

// An encoder that ends well but leaves no file, or an empty one, wrote nothing.
bool wroteOutput(const QString& file) {
    const QFileInfo info(file);
    return info.isFile() && info.size() > 0;
}

// The wording for the log line after each run. A failed run that did not crash falls through to
// its exit code, for example "ended with exit code 1".
QString howRunEnded(const RunEnd& end) {
    switch (end.outcome) {
    case RunOutcome::Completed:
        return QStringLiteral("ended with exit code 0");
    case RunOutcome::Stopped:
        return QStringLiteral("stopped");
    case RunOutcome::FailedToStart:
        return QStringLiteral("could not be started: ") + end.lastErrorLine;
    case RunOutcome::Failed:
        break;
    }
    return end.crashed ? QStringLiteral("crashed")
                       : QStringLiteral("ended with exit code %1").arg(end.exitCode);
}

QString endingName(JoinJob::Ending ending) {
    switch (ending) {
    case JoinJob::Ending::Completed:
        return QStringLiteral("completed");
    case JoinJob::Ending::Cancelled:
        return QStringLiteral("cancelled");
    case JoinJob::Ending::Failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

// Encoder output, run ends and the joined file's play time all reach the job through these
// connections, and the handlers below act on them.
JoinJob::JoinJob(JoinJobContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
    connect(&m_run, &EncoderRun::chunkRead, this, &JoinJob::onChunk);
    connect(&m_run, &EncoderRun::ended, this, &JoinJob::onRunEnded);
    connect(&m_playTime, &PlayTimeReader::done, this, &JoinJob::joinedLengthRead);
}

// Entry k's intermediate is "k.avi" directly inside the folder, which must end in '/': entry 0 in
// "/tmp/corvane-job-abc123/" gives "/tmp/corvane-job-abc123/0.avi".
QString JoinJob::IntermediateFile(const QString& tempFolder, int entry) {
    return tempFolder + QString::number(entry) + QStringLiteral(".avi");
}

// Tries stem_1, stem_2 and so on in the output's folder with the profile's extension, and takes
// the first name that neither exists nor is a dangling link: "out.mp4" gives "out_1.mp4" when that
// name is free. The loop has no upper bound.
QString JoinJob::FirstFreeName(const QString& outputFile, const QString& outputExt) {
    const QString stem =
        AddBackslash(FolderPart(outputFile)) + FileNameWithoutExt(FileNamePart(outputFile));
    for (int n = 1;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + outputExt;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString JoinJob::profilePath() const {
    // With no profile chosen the path names no file, and every value takes its default.
    const QString path = ProfilePathFor(m_context.info.profilesDir, m_request.profileName);
    return path.isEmpty() ? m_context.info.profilesDir + QStringLiteral(".bpf") : path;
}

double JoinJob::sumOfLengths() const {
    double sum = 0;
    for (const JobEntry& entry : m_request.entries)
        sum += entry.lengthSeconds;
    return sum;
}

void JoinJob::setState(JobState state) {
    // Emits only on a real change, so starting the join pass while the state is already Running
    // sends no second signal.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void JoinJob::setStatus(int row, const QString& status) {
    ltvItemData item;
    item.StatusText = status;
    // Only TaskField::Status is passed; the item's other members stay at their defaults.
    m_context.tasks->WriteTaskItem(row, TaskField::Status, item);
}

bool JoinJob::deferWindowClose() {
    // The window may close at once only when no job runs and no overwrite question is open.
    // Otherwise the close is remembered and carried out by finishJob or by a "No" answer to the
    // question.
    if (m_state == JobState::Idle && !m_asking)
        return false;
    m_closeWhenDone = true;
    return true;
}

// ---- Start ------------------------------------------------------------------

bool JoinJob::checkStart() {
    Prompter& prompter = *m_context.prompter;
    JobView& view = *m_context.view;
    if (m_entryCount < 2) {
        prompter.information(
            QStringLiteral("Add More Videos"),
            QStringLiteral("Please add at least 2 videos to the task for joining."));
        return false;
    }
    view.focusTaskList();

    QString output = m_request.outputFileText;
    const QString folder = FolderPart(output);
    // A bare name has an empty folder part and is refused like a missing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        prompter.information(
            QStringLiteral("Output path does not exist"),
            QStringLiteral("The output path does not exist. Please specify another one."));
        view.focusOutputFile();
        return false;
    }
    if (FileNamePart(output).isEmpty()) {
        prompter.information(QStringLiteral("Icorrect Filename"),
                             QStringLiteral("Please specify the output file."));
        view.focusOutputFile();
        return false;
    }
    // The profile decides the container, so its extension is added when the
    // name lacks it; an extension already there stays.
    const QString outputExt = m_context.choices->outputExt;
    // The comparison ignores case. With outputExt ".mp4", "clip.MP4" is kept, "clip" becomes
    // "clip.mp4" and "clip.avi" becomes "clip.avi.mp4"; the box then shows the new name.
    if (LowerAscii(ExtensionOf(output)) != LowerAscii(outputExt)) {
        output += outputExt;
        view.setOutputFileText(output);
    }
    if (!AudioBitrateUsable(*m_context.choices)) {
        prompter.information(QStringLiteral("Invalid Audio Bitrate"),
                             QStringLiteral("The Audio bitrate is invalid."));
        return false;
    }
    // This is set only after every check has passed; begin and the join use it rather than the
    // request's text.
    m_outputFile = output;
    return true;
}

void JoinJob::start(const JobRequest& request) {
    // A second Start is ignored while a job runs or the overwrite question is open.
    if (m_state != JobState::Idle || m_asking)
        return;
    m_request = request;
    m_entryCount = static_cast<int>(m_request.entries.size());
    // A close remembered by an earlier job or question must not end this one.
    m_closeWhenDone = false;
    if (!checkStart())
        return;
    // The question is asked only for an existing regular file under the Ask policy. Other policies
    // go straight on; Rename is applied later, in startJoinRun.
    if (!QFileInfo(m_outputFile).isFile() ||
        m_context.preferences->overwrite != OverwritePolicy::Ask) {
        begin();
        return;
    }
    m_asking = true;
    m_context.prompter->question(
        QStringLiteral("File Exists"),
        QStringLiteral("The output file is existent. Do you want to continue and overwrite "
                       "it? \n\rClick \"No\" to specify another output filename."),
        [this](bool overwrite) {
            // Cleared before begin, so a close asked for during the job is judged by the job's
            // state.
            m_asking = false;
            if (overwrite) {
                begin();
                return;
            }
            m_context.view->focusOutputFile();
            // The window was closed while the question was open.
            if (std::exchange(m_closeWhenDone, false))
                m_context.view->closeMainWindow();
        });
}

void JoinJob::begin() {
    if (!PassesStartChecks(m_outputFile, m_request, profilePath(), m_context))
        return;
    m_context.view->LockControls();
    // If the log cannot be opened, m_logPath stays empty, and the failure boxes then offer no log.
    m_log.open(m_logFolder, QStringLiteral("%1 join, started %2\nOutput: %3\nProfile: %4")
                                .arg(m_context.info.programName,
                                     QDateTime::currentDateTime().toString(Qt::ISODate),
                                     m_outputFile, m_request.profileName));
    m_logPath = m_log.path();
    // Both values are read once for every conversion: the frame size goes into each
    // ConversionCommand and the hint into each ConversionEnvironment.
    m_frameSize = GetVideoSizeValue(profilePath(), *m_context.choices);
    // The controls stay locked, so this is the text the join run will get.
    m_joinHint = BuildEncoderOptions(profilePath(), *m_context.choices);
    m_log.note(QLatin1String(JoinHintVariable) + QStringLiteral(" for the conversions:") +
               m_joinHint);

    // The timer and the bars start before the temp folder is made, so a folder failure has to stop
    // the timer itself.
    m_progress.startConversionPass(sumOfLengths());
    setState(JobState::Running);
    m_joining = false;
    m_reader.startPass();
    // On failure, prepareTempFolder has already shown the error box, and its close finishes the
    // job.
    if (!prepareTempFolder())
        return;
    m_entry = 0;
    QMetaObject::invokeMethod(this, &JoinJob::convertNext, Qt::QueuedConnection);
}

bool JoinJob::prepareTempFolder() {
    // The intermediates go into a folder of this job's own inside the temp
    // folder, so that jobs sharing a temp folder never share 0.avi.
    QString reason;
    auto useFolder = [this, &reason](const QString& folder) {
        // makeFolder creates only the last level; create first clears abandoned job folders there,
        // then makes and locks this job's folder.
        if (!makeFolder(folder, &reason) || !m_jobFolder.create(folder, &reason))
            return false;
        m_tempFolder = folder;
        m_workFolder = m_jobFolder.path();
        m_log.note(QStringLiteral("Intermediates: ") + m_workFolder);
        return true;
    };
    // An empty setting names no folder; it is treated like one that cannot be
    // made, so the default temp folder is used.
    const QString setting = m_context.preferences->tempDir;
    // A set folder that cannot be made or locked falls back without a word; only a failure of the
    // default folder reaches the user, with its reason.
    if (!setting.isEmpty() && useFolder(AddBackslash(setting)))
        return true;
    const QString fallback = m_context.info.defaultTempDir;
    if (useFolder(fallback))
        return true;
    m_progress.stopTimer();
    m_context.prompter->error(m_context.info.programName,
                              QStringLiteral("Could not create the temp folder ") + fallback +
                                  QStringLiteral(": ") + reason,
                              finishAfterMessage(Ending::Failed));
    return false;
}

void JoinJob::deleteIntermediates() {
    // Every entry's name is removed, including those never written.
    for (int k = 0; k < m_entryCount; ++k)
        QFile::remove(IntermediateFile(m_workFolder, k));
}

void JoinJob::stop() {
    if (m_state != JobState::Running)
        return;
    // Stopping is what each later step checks: the run's end handler, the queued next step and the
    // play-time reply each turn it into a cancel.
    setState(JobState::Stopping);
    m_run.terminate(); // between two runs there is nothing to end; the next step sees the state
}

// ---- Runs ---------------------------------------------------------------------

void JoinJob::startRun(const EncoderCommand& command, const QProcessEnvironment& extraEnvironment) {
    // The reader and the log are prepared before the process starts, so the first chunk meets a
    // fresh reader and lands under its command line in the log.
    m_reader.startRun();
    m_log.runStarted(m_context.info.encoderPath, command.text);
    emit encoderStarted(command.text);
    m_run.start(m_context.info.encoderPath, command.arguments, extraEnvironment);
}

void JoinJob::onChunk(const QByteArray& chunk) {
    m_log.output(chunk);
    // Only examined chunks move the bars; the verdict's position may be empty, and the bars are
    // then recomputed from the old position.
    const StatusReader::Verdict verdict = m_reader.takeChunk(chunk);
    if (verdict.examined)
        m_progress.ShowStatusPosition(verdict.position);
}

void JoinJob::onRunEnded(const RunEnd& end) {
    m_log.runEnded(howRunEnded(end));
    // m_joining, set in beginJoinPass, decides which pass's rules judge this end.
    if (m_joining)
        joinRunEnded(end);
    else
        conversionRunEnded(end);
}

// ---- Conversion pass ------------------------------------------------------------

void JoinJob::convertNext() {
    if (m_state == JobState::Stopping) {
        cancelConversion(m_entry);
        return;
    }
    // m_entry stays below m_entryCount: it starts at 0 and is raised only after an entry that was
    // not the last has converted.
    const JobEntry& entry = m_request.entries[m_entry];
    setStatus(m_entry, StatusConverting);
    m_progress.startEntry(entry.inputFile, entry.lengthSeconds);
    startRun(
        ConversionCommand(entry.inputFile, IntermediateFile(m_workFolder, m_entry), m_frameSize),
        ConversionEnvironment(m_joinHint));
}

void JoinJob::conversionRunEnded(const RunEnd& end) {
    // Stop is checked before the outcome, so a run ended by terminate is reported as a cancel, not
    // as a failure.
    if (m_state == JobState::Stopping) {
        cancelConversion(m_entry);
        return;
    }
    if (end.outcome == RunOutcome::FailedToStart) {
        startFailed();
        return;
    }
    if (end.outcome != RunOutcome::Completed) {
        conversionFailed(RunFailureReason(end));
        return;
    }
    // An exit code of 0 is not enough on its own: a missing or empty intermediate fails the entry.
    if (!wroteOutput(IntermediateFile(m_workFolder, m_entry))) {
        conversionFailed(QStringLiteral("the encoder wrote no output"));
        return;
    }
    // Example: with 3 entries, entry 2 is the last, and the join pass begins directly, with no
    // queued convertNext.
    const bool last = m_entry == m_entryCount - 1;
    m_progress.entryConverted(last);
    setStatus(m_entry, StatusWaiting);
    if (last) {
        beginJoinPass();
        return;
    }
    ++m_entry;
    // Queued, so that a Stop pressed between two runs is seen before the next one starts.
    QMetaObject::invokeMethod(this, &JoinJob::convertNext, Qt::QueuedConnection);
}

// Rows converted earlier keep "Waiting for joining"; only the row where the stop was seen shows
// Stop.
void JoinJob::cancelConversion(int stoppedEntry) {
    m_progress.stopTimer();
    setStatus(stoppedEntry, StatusStop);
    deleteIntermediates();
    m_context.prompter->information(QStringLiteral("Cancel"),
                                    QStringLiteral("The Coversion is canceled."),
                                    finishAfterMessage(Ending::Cancelled));
}

void JoinJob::conversionFailed(const QString& reason) {
    m_progress.stopTimer();
    setStatus(m_entry, StatusError);
    deleteIntermediates();
    // Example: the reason "the encoder wrote no output" becomes "The encoder wrote no output.",
    // then a blank line, then "Could not convert the file a.mkv.".
    showFailure(QStringLiteral("Conversion Failed"),
                FailureText(reason, QStringLiteral("Could not convert the file ") +
                                        m_request.entries[m_entry].inputFile + QLatin1Char('.')));
}

void JoinJob::showFailure(const QString& caption, const QString& text) {
    // Written before the box appears, so the log holds the failure even if the job is killed while
    // the box is open.
    m_log.note(QStringLiteral("\n") + caption + QStringLiteral(": ") + text);
    if (m_logPath.isEmpty() || !m_log.isOpen()) {
        m_context.prompter->error(caption, text, finishAfterMessage(Ending::Failed));
        return;
    }
    m_context.prompter->errorWithQuestion(
        caption, text, QStringLiteral("Open the job log to see what the encoder printed?"),
        [this, log = m_logPath, finish = finishAfterMessage(Ending::Failed)](bool open) {
            if (open)
                m_context.opener->openPath(log);
            finish();
        });
}

// ---- Join pass ------------------------------------------------------------------

void JoinJob::beginJoinPass() {
    m_joining = true;
    // The join run's own options, built from the same profile path and choices that begin used.
    m_options = BuildEncoderOptions(profilePath(), *m_context.choices);
    // The second half of the total bar starts from 50, because startJoinPass resets the done
    // seconds and the position.
    m_progress.startJoinPass(sumOfLengths());
    setState(JobState::Running);
    m_reader.startPass();
    for (int row = 0; row < m_entryCount; ++row)
        setStatus(row, StatusJoining);
    QMetaObject::invokeMethod(this, &JoinJob::startJoinRun, Qt::QueuedConnection);
}

void JoinJob::startJoinRun() {
    if (m_state == JobState::Stopping) {
        cancelJoin();
        return;
    }
    // Decided now, after the conversions, since the file may have appeared meanwhile.
    m_joinTarget = m_outputFile;
    // With Rename, an existing "out.mp4" becomes the first free "out_N.mp4"; any other policy
    // writes over the file.
    if (QFileInfo(m_outputFile).isFile() &&
        m_context.preferences->overwrite == OverwritePolicy::Rename)
        m_joinTarget = FirstFreeName(m_outputFile, m_context.choices->outputExt);
    const QFileInfo target(m_joinTarget);
    // The target's state before the run is kept, so joinFailed can tell whether this run touched
    // the file.
    m_targetExisted = target.exists();
    m_targetSize = target.size();
    m_targetModified = target.lastModified();

    QStringList intermediates;
    for (int row = 0; row < m_entryCount; ++row)
        intermediates << IntermediateFile(m_workFolder, row);
    startRun(JoinCommand(intermediates, m_joinTarget, m_options));
}

void JoinJob::joinRunEnded(const RunEnd& end) {
    if (m_state == JobState::Stopping) {
        cancelJoin();
        return;
    }
    if (end.outcome == RunOutcome::FailedToStart) {
        startFailed();
        return;
    }
    if (end.outcome != RunOutcome::Completed) {
        joinFailed(RunFailureReason(end));
        return;
    }
    if (!wroteOutput(m_joinTarget)) {
        joinFailed(QStringLiteral("the encoder wrote no output"));
        return;
    }
    // A run that ends well may still have lost pieces of the inputs on the
    // way; the joined file's length says so, read off the UI thread.
    m_playTime.read(m_joinTarget);
}

void JoinJob::joinedLengthRead(double seconds) {
    if (m_state == JobState::Stopping) {
        cancelJoin();
        return;
    }
    QList<double> lengths;
    for (const JobEntry& entry : m_request.entries)
        lengths << entry.lengthSeconds;
    // Entries of unknown length are passed as -1 and left out of the check.
    const JoinedLength check = CheckJoinedLength(seconds, lengths);
    if (!check.whole) {
        joinFailed(JoinedLengthReason(check));
        return;
    }
    complete();
}

void JoinJob::cancelJoin() {
    m_progress.stopTimer();
    for (int row = 0; row < m_entryCount; ++row) {
        setStatus(row, StatusStop);
        // The intermediates go now; the job folder itself stays until finishJob removes it.
        QFile::remove(IntermediateFile(m_workFolder, row));
    }
    // The output stays as far as the encoder had written it.
    m_context.prompter->information(QStringLiteral("Cancel"),
                                    QStringLiteral("The Joining is canceled."),
                                    finishAfterMessage(Ending::Cancelled));
}

void JoinJob::joinFailed(const QString& reason) {
    m_progress.stopTimer();
    for (int row = 0; row < m_entryCount; ++row)
        setStatus(row, StatusError);
    // Only what this run wrote is removed: a file the encoder never touched
    // (it failed before opening its output) is left as the user had it.
    const QFileInfo target(m_joinTarget);
    // The file is removed when it is new or its size or modification time changed; a file with the
    // same size and time is taken as untouched and kept.
    if (target.exists() && (!m_targetExisted || target.size() != m_targetSize ||
                            target.lastModified() != m_targetModified))
        QFile::remove(m_joinTarget);
    deleteIntermediates();
    showFailure(QStringLiteral("Joining Failed"),
                FailureText(reason, QStringLiteral("Could not join the files into ") +
                                        m_joinTarget + QLatin1Char('.')));
}

void JoinJob::startFailed() {
    // The entries keep "Converting" or "Joining"; the intermediates already
    // written go with the job's folder when the job ends.
    m_progress.stopTimer();
    // Used when any run, conversion or join, fails to start; no log question is offered.
    m_context.prompter->plain(m_context.info.programName,
                              QStringLiteral("Error. Please re-install ") +
                                  m_context.info.programName,
                              finishAfterMessage(Ending::Failed));
}

void JoinJob::complete() {
    // Sets both bars to 100 and stops the timer before the completion actions run.
    m_progress.joinCompleted();
    for (int row = 0; row < m_entryCount; ++row) {
        setStatus(row, StatusComplete);
        QFile::remove(IntermediateFile(m_workFolder, row));
    }
    emit outcomeKnown(Ending::Completed);
    // The outcome is announced before the completion actions, which may open the output, power off
    // or close the program.
    RunCompletionActions(*m_context.preferences, m_outputFile, *m_context.prompter,
                         *m_context.opener, *m_context.powerOff, [this](CompletionResult result) {
                             if (result != CompletionResult::ProgramCloses) {
                                 finishJob(Ending::Completed);
                                 return;
                             }
                             // The window closes with the progress panel still showing.
                             release(Ending::Completed);
                             setState(JobState::Idle);
                             m_context.view->UnlockControls();
                             emit ended(Ending::Completed);
                             m_context.view->closeMainWindow();
                         });
}

Prompter::Closed JoinJob::finishAfterMessage(Ending ending) {
    // Emitted as the box is prepared, before the user sees it; finishJob runs only once the box is
    // closed.
    emit outcomeKnown(ending);
    return [this, ending] { finishJob(ending); };
}

void JoinJob::release(Ending ending) {
    // The folder goes first, taking any intermediates still inside with it; the log records the
    // ending and then closes.
    m_jobFolder.remove();
    m_log.note(QStringLiteral("\nThe job ") + endingName(ending) + QLatin1Char('.'));
    m_log.close();
}

void JoinJob::finishJob(Ending ending) {
    release(ending);
    m_progress.showIdlePanels();
    setState(JobState::Idle);
    m_context.view->UnlockControls();
    emit ended(ending);
    // A close asked for during the job is carried out only now, once the state is Idle, so
    // deferWindowClose lets it through.
    if (std::exchange(m_closeWhenDone, false))
        m_context.view->closeMainWindow();
}
