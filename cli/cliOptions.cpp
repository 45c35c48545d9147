/*
 * Turns the corvane-cli arguments into CliOptions in one pass, then checks how they combine. The
 * pass sorts each argument into an input, a flag or an option with a value, and returns at the
 * first unknown, empty or repeated option. After it, a help request wins over the remaining
 * checks, then --overwrite together with --rename is refused, then --list-profiles is checked for
 * a stray output or inputs, and a join finally needs an output and at least one input. Each
 * refusal comes back through fail, with no options and the reason.
 */
#include "cli/cliOptions.h"

namespace {

// The options that take a value, by every name they go by.
enum class Valued { None, Profile, Temp, Output };

Valued valuedOption(const QString& name) {
    if (name == QLatin1String("--profile"))
        return Valued::Profile;
    if (name == QLatin1String("--temp"))
        return Valued::Temp;
    if (name == QLatin1String("-o") || name == QLatin1String("--output"))
        return Valued::Output;
    return Valued::None;
}

} // namespace

CliParse ParseCliArguments(const QStringList& arguments) {
    CliOptions options;
    bool list = false;
    bool help = false;
    bool overwrite = false;
    bool rename = false;
    bool profileGiven = false;
    bool tempGiven = false;
    bool outputGiven = false;
    const auto fail = [](const QString& error) { return CliParse{std::nullopt, error}; };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Everything after "--" is an input, even a word that starts with '-'.
        if (argument == QLatin1String("--")) {
            options.inputs += arguments.mid(i + 1);
            break;
        }
        // A lone "-" and any word not starting with '-' is an input; inputs keep their
        // command-line order.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            options.inputs << argument;
            continue;
        }
        // Flags may repeat without error; only the options with a value are checked for repeats.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
            continue;
        }
        if (argument == QLatin1String("--list-profiles")) {
            list = true;
            continue;
        }
        if (argument == QLatin1String("--overwrite")) {
            overwrite = true;
            continue;
        }
        if (argument == QLatin1String("--rename")) {
            rename = true;
            continue;
        }

        // An option with a value: "--name VALUE" or "--name=VALUE", and "-o VALUE".
        // "-oVALUE" is not taken: "-overwrite" would name the output "verwrite".
        QString name = argument;
        std::optional<QString> value;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // equals > 2 demands a name between "--" and '=': "--profile=DVD" splits into "--profile"
        // and "DVD", while "--=x" and "-o=x" stay whole and fail as unknown options.
        if (argument.startsWith(QLatin1String("--")) && equals > 2) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const Valued which = valuedOption(name);
        if (which == Valued::None)
            return fail(QStringLiteral("unknown option %1").arg(name));
        // The next argument is taken as it stands, so "-o --rename" names the output "--rename".
        if (!value) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            value = arguments[++i];
        }
        // Rejects both "--temp=" and an empty next argument.
        if (value->isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(name));
        // Repeats are caught per option, not per spelling: "-o a --output b" fails, naming
        // "--output".
        bool* given = which == Valued::Profile ? &profileGiven
                      : which == Valued::Temp  ? &tempGiven
                                               : &outputGiven;
        if (*given)
            return fail(QStringLiteral("%1 is given more than once").arg(name));
        *given = true;
        QString& target = which == Valued::Profile ? options.profile
                          : which == Valued::Temp  ? options.tempDir
                                                   : options.output;
        target = *value;
    }

    // Errors in the loop have returned already, so help wins only over the checks below; it needs
    // no output and no inputs.
    if (help) {
        options.action = CliOptions::Action::Help;
        return {options, QString()};
    }
    // Checked even with --list-profiles, which then ignores the setting.
    if (overwrite && rename)
        return fail(QStringLiteral("--overwrite and --rename exclude each other"));
    options.existing = overwrite ? ExistingOutput::Overwrite
                       : rename  ? ExistingOutput::Rename
                                 : ExistingOutput::Refuse;
    if (list) {
        // --profile and --temp are accepted together with the list.
        if (outputGiven || !options.inputs.isEmpty())
            return fail(QStringLiteral("--list-profiles takes no output and no inputs"));
        options.action = CliOptions::Action::ListProfiles;
        return {options, QString()};
    }
    // With neither an output nor inputs, the missing output is the one reported.
    if (!outputGiven)
        return fail(QStringLiteral("no output file given (-o OUTPUT)"));
    if (options.inputs.isEmpty())
        return fail(QStringLiteral("no input given"));
    return {options, QString()};
}

// The exit statuses listed for signals are 128 plus each signal's number, as CliJoin returns them.
QString CliUsage() {
    return QStringLiteral(
        "Usage: corvane-cli [--profile NAME] [--temp DIR] [--overwrite|--rename] -o OUTPUT "
        "INPUT...\n"
        "       corvane-cli --list-profiles\n"
        "       corvane-cli --help\n"
        "\n"
        "Joins the INPUT videos, in the order given, into OUTPUT, exactly as Corvane's Start\n"
        "does: every input is converted to the profile's frame size, then all are joined with\n"
        "the profile's options. An INPUT may be a video file, a folder (its videos, by name)\n"
        "or a .tmp list file with one path per line.\n"
        "\n"
        "  -o, --output OUTPUT  the output file; the profile's extension is added when the\n"
        "                       name lacks it\n"
        "  --profile NAME       the output profile (see --list-profiles); without it, the\n"
        "                       profile the window selects at start-up: the stored position\n"
        "                       of Preferences.ini, or the first profile\n"
        "  --temp DIR           the folder for the intermediate files, instead of the temp\n"
        "                       folder of Preferences.ini\n"
        "  --overwrite          replace an existing output file\n"
        "  --rename             write to OUTPUT_1 (or the next free number) when OUTPUT exists\n"
        "  --list-profiles      lists the profiles with their output type; * marks the\n"
        "                       default\n"
        "  -h, --help           shows this text\n"
        "\n"
        "Preferences.ini of the application folder is read, never written. The program never\n"
        "asks: an existing output without --overwrite or --rename is an error. It opens no\n"
        "folder and never switches the computer off after a job.\n"
        "\n"
        "Exit status: 0 when the output was written and checked; 1 when the job was refused\n"
        "or failed (the reason is on standard error); 2 for a wrong command line; 130 after\n"
        "Ctrl+C (SIGINT), 143 after SIGTERM and 129 after SIGHUP, each of which stops the job\n"
        "as the Stop button does: the intermediates are removed and no encoder runs on.\n");
}
