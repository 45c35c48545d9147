#pragma once

#include "cli/cliJobView.h"
#include "cli/cliOptions.h"
#include "cli/cliPrompter.h"
#include "core/base/desktopOpener.h"
#include "core/base/programInfo.h"
#include "core/engine/joinJob.h"
#include "core/engine/powerOff.h"
#include "core/profiles/encodingChoices.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"

#include <QObject>
#include <QStringList>

#include <cstdio>
#include <memory>

class ProgressPrinter;
class TaskEditor;

// One join from the command line, through the same core as the window: the
// inputs go into a task list through the task editor, the profile is loaded
// as the profile list loads it, and a JoinJob is started with the request
// that Start would build. finished() gives the exit status: 0 when the output
// was written and checked, 1 when the job was refused or failed, 128 + the
// signal's number when a stop signal ended it.
class CliJoin final : public QObject {
    Q_OBJECT
public:
    // `terminal`: standard output is a terminal, so the status line is redrawn in place.
    CliJoin(const QString& appFolder, CliOptions options, bool terminal, std::FILE* out,
            std::FILE* err, QObject* parent = nullptr);
    ~CliJoin() override;

    // Returns at once; the end comes through finished().
    void start();
    // A stop signal (SIGINT, SIGTERM, SIGHUP): stops a running job as the Stop button does.
    void interrupt(int signalNumber);

signals:
    void finished(int exitStatus);

private:
    void addInputs();
    void startJob();
    void jobEnded(JoinJob::Ending ending);
    void fail(const QStringList& reasons);
    void finish(int exitStatus, const QStringList& reasons = {});
    void noteDuplicates();
    void printLine(std::FILE* stream, const QString& text);

    // Does nothing: after-job actions are the window's; a script ends by itself.
    class NoDesktop final : public DesktopOpener, public PowerOff {
    public:
        void openPath(const QString&) override {}
        void openAddress(const QString&) override {}
        void powerOff() override {}
    };

    ProgramInfo m_info;
    CliOptions m_options;
    bool m_terminal;
    std::FILE* m_out;
    std::FILE* m_err;
    TaskListModel m_tasks;
    EncodingChoices m_choices;
    Preferences m_preferences;
    CliPrompter m_prompter;
    CliJobView m_view;
    NoDesktop m_noDesktop;
    QString m_profile;
    TaskEditor* m_editor = nullptr;
    std::unique_ptr<JoinJob> m_job;
    ProgressPrinter* m_printer = nullptr;
    QStringList m_refusals; // reasons the command-line program adds to the job's messages
    int m_signal = 0;
    bool m_finished = false;
};
