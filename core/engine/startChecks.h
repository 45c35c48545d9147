#pragma once

#include "core/engine/jobRequest.h"

#include <QList>
#include <QString>

#include <optional>

class EncodingChoices;
class JobView;
class Prompter;
struct JoinJobContext;

// A reason not to start a job, shown in an information box: what is wrong and
// what to change.
struct StartRefusal final {
    QString caption;
    QString text;
    bool focusOutput = false; // the output file box is where the change is made
};

// The checks that Start makes after its own four, before anything is locked or
// converted. Each finds a job that would convert every entry and then fail at
// the join, or destroy a file, so the user can change the cause at once.

// The output's folder must take a new file; an existing output must be a file
// that can be replaced, unless the join writes beside it (the rename choice).
std::optional<StartRefusal> CheckOutputWritable(const QString& outputFile,
                                                bool writesBesideExisting,
                                                const QString& programName);
// The file system must be able to hold the output's name and whole path.
std::optional<StartRefusal> CheckOutputNameFits(const QString& outputFile);
// The output must not be one of the inputs (the same file under any name),
// unless the join writes beside it.
std::optional<StartRefusal> CheckOutputIsNoInput(const QString& outputFile,
                                                 const QList<JobEntry>& entries,
                                                 bool writesBesideExisting);

// Everything a job's start is checked against.
struct StartCheckInput {
    QString outputFile; // the output box's text once the extension rule has run
    QList<JobEntry> entries;
    bool writesBesideExisting = false; // the overwrite choice is "rename"
    QString profilePath;
    const EncodingChoices* choices = nullptr;
    QString programName;
};

// The first refusal of the checks above and of the encoding choices, in that order.
std::optional<StartRefusal> FirstStartRefusal(const StartCheckInput& input);

// Runs the checks for a job about to start: shows the first refusal and puts
// the focus where the change is made. True when the job may start.
bool PassesStartChecks(const QString& outputFile, const JobRequest& request,
                       const QString& profilePath, const JoinJobContext& context);
