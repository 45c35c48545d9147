#pragma once

#include "core/base/programInfo.h"
#include "core/base/prompter.h"
#include "core/engine/encoderCommand.h"
#include "core/engine/encoderRun.h"
#include "core/engine/jobFolder.h"
#include "core/engine/jobLog.h"
#include "core/engine/jobProgress.h"
#include "core/engine/jobRequest.h"
#include "core/engine/playTimeReader.h"
#include "core/engine/statusParser.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class DesktopOpener;
class EncodingChoices;
class JobView;
class PowerOff;
class TaskListModel;
struct Preferences;

enum class JobState { Idle, Running, Stopping };

// Everything a join job reads or acts through. The job owns none of it.
struct JoinJobContext {
    ProgramInfo info;
    TaskListModel* tasks = nullptr;
    EncodingChoices* choices = nullptr;
    const Preferences* preferences = nullptr;
    Prompter* prompter = nullptr;
    DesktopOpener* opener = nullptr;
    PowerOff* powerOff = nullptr;
    JobView* view = nullptr;
};

// The Start command and the job it starts: the conversion pass turns every
// entry, in list order, into an intermediate AVI file at the output frame size;
// the join pass joins them into the output file with the profile's options;
// then the completion actions run. The job is driven by the encoder run's
// signals, so the window stays responsive throughout; Stop can come at any
// time. A failed run is reported as a failure, never as success.
class JoinJob final : public QObject {
    Q_OBJECT
public:
    enum class Ending { Completed, Cancelled, Failed };

    explicit JoinJob(JoinJobContext context, QObject* parent = nullptr);

    // Checks the request and, when it passes, starts the job. Returns at once;
    // a question about an existing output is answered before the job starts.
    void start(const JobRequest& request);
    void stop();
    // The main window is being closed. Returns true when a job runs: the job
    // then goes on to its end, shows its messages and closes the window itself.
    bool deferWindowClose();

    // Where job logs go; by default the user's cache folder (JobLog::DefaultFolder).
    void setLogFolder(const QString& folder) { m_logFolder = folder; }

    JobState state() const { return m_state; }
    JobProgress& progress() { return m_progress; }
    // The temp folder in use: the chosen one or the application's own.
    const QString& tempFolder() const { return m_tempFolder; }
    // The job's own folder inside it, where the intermediates are; it is
    // removed when the job ends, but the name stays readable.
    const QString& workFolder() const { return m_workFolder; }
    // The log of the running or last job; empty when none could be kept.
    const QString& logPath() const { return m_logPath; }
    // The file the join run writes: the output, or its new name under the
    // rename choice. Set when the join run starts; a front end without a
    // window reports it.
    const QString& joinTarget() const { return m_joinTarget; }

    // Pure helpers, also used by tests.
    static QString IntermediateFile(const QString& tempFolder, int entry);
    // The first of name_1, name_2, ... (+ extension) in the output's folder
    // that does not exist yet.
    static QString FirstFreeName(const QString& outputFile, const QString& outputExt);

signals:
    void stateChanged(JobState state);
    // Every encoder command as a person reads it, just before the run starts.
    void encoderStarted(const QString& commandText);
    // The outcome is known and the job's last message is about to show;
    // `ended` follows once that message has been answered, which may be much
    // later, so whatever should tell a person at once listens here.
    void outcomeKnown(JoinJob::Ending ending);
    void ended(JoinJob::Ending ending);

private:
    bool checkStart();
    void begin();
    QString profilePath() const;
    double sumOfLengths() const;
    void setState(JobState state);
    void setStatus(int row, const QString& status);
    bool prepareTempFolder();
    void deleteIntermediates();

    void convertNext();
    void beginJoinPass();
    void startJoinRun();
    void startRun(const EncoderCommand& command,
                  const QProcessEnvironment& extraEnvironment = QProcessEnvironment());
    void onChunk(const QByteArray& chunk);
    void onRunEnded(const RunEnd& end);
    void conversionRunEnded(const RunEnd& end);
    void joinRunEnded(const RunEnd& end);
    void joinedLengthRead(double seconds);

    void cancelConversion(int stoppedEntry);
    void cancelJoin();
    void startFailed();
    void conversionFailed(const QString& reason);
    void joinFailed(const QString& reason);
    // The failure box, which offers the job log when there is one; the job
    // ends when it is closed.
    void showFailure(const QString& caption, const QString& text);
    void complete();
    // What every ending does first: the log says how, the job folder goes.
    void release(Ending ending);
    void finishJob(Ending ending);
    // Ends the job once the user has closed the message box that says how it ended.
    Prompter::Closed finishAfterMessage(Ending ending);

    JoinJobContext m_context;
    JobProgress m_progress;
    // Before the run, so that a job destroyed while it runs ends its encoder
    // before its folder is removed.
    JobFolder m_jobFolder;
    JobLog m_log;
    EncoderRun m_run;
    PlayTimeReader m_playTime;
    StatusReader m_reader;
    JobRequest m_request;
    JobState m_state = JobState::Idle;
    bool m_asking = false; // the question about an existing output is open
    bool m_joining = false;
    bool m_closeWhenDone = false;
    int m_entryCount = 0;
    int m_entry = 0;
    QString m_frameSize;
    QString m_outputFile; // the output box's text once Start has checked it
    QString m_joinTarget; // where the join writes: the output file or its free new name
    QString m_tempFolder;
    QString m_workFolder;
    QString m_logFolder = JobLog::DefaultFolder();
    QString m_logPath;
    QString m_options;
    QString m_joinHint; // the join's option string, told to every conversion run
    bool m_targetExisted = false;
    qint64 m_targetSize = -1;
    QDateTime m_targetModified;
};
