#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What to do with an output file that exists already. The command-line
// program never asks, so without a choice an existing output is an error.
enum class ExistingOutput { Refuse, Overwrite, Rename };

// The command line of corvane-cli, taken apart.
struct CliOptions {
    enum class Action { Join, ListProfiles, Help };
    Action action = Action::Join;
    QString profile; // empty: the profile the window would select
    QString tempDir; // empty: the temp folder of Preferences.ini
    ExistingOutput existing = ExistingOutput::Refuse;
    QString output;
    QStringList inputs;
};

// Either the options or what is wrong with the command line (exit status 2).
struct CliParse {
    std::optional<CliOptions> options;
    QString error;
};

// Takes the arguments without the program name. Options and inputs may come
// in any order; "--" ends the options, so an input may begin with "-". Values
// are given as the next argument, or after "=" for a long name ("--profile=NAME").
CliParse ParseCliArguments(const QStringList& arguments);

// The text of --help and of a wrong command line.
QString CliUsage();
