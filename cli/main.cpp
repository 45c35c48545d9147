#include "cli/cliJoin.h"
#include "cli/cliOptions.h"
#include "cli/cliProfiles.h"
#include "cli/stopSignals.h"
#include "core/base/processLocale.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    UseUtf8CharacterType();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-cli"));

    const CliParse parsed = ParseCliArguments(app.arguments().mid(1));
    if (!parsed.options) {
        print(stderr, QStringLiteral("corvane-cli: %1\n\n%2").arg(parsed.error, CliUsage()));
        return 2;
    }
    const CliOptions& options = *parsed.options;
    const QString appFolder = QCoreApplication::applicationDirPath();
    switch (options.action) {
    case CliOptions::Action::Help: {
        print(stdout, CliUsage());
        const QString profile = DefaultProfileName(ProgramInfo::forAppDir(appFolder));
        if (!profile.isEmpty())
            print(stdout, QStringLiteral("\nThe default profile is now \"%1\".\n").arg(profile));
        return 0;
    }
    case CliOptions::Action::ListProfiles: {
        const QStringList lines = ProfileListing(ProgramInfo::forAppDir(appFolder));
        if (lines.isEmpty()) {
            print(stderr, QStringLiteral("corvane-cli: no profile found in %1\n")
                              .arg(ProgramInfo::forAppDir(appFolder).profilesDir));
            return 1;
        }
        print(stdout, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return 0;
    }
    case CliOptions::Action::Join:
        break;
    }

    // A reader that goes away (`corvane-cli ... | head`) must not kill the
    // program mid-job: the encoder would run on and the intermediates stay.
    // Writes to it fail quietly instead, and the job runs to its end. A
    // handler, not SIG_IGN, which the encoder would inherit.
    struct sigaction quiet = {};
    quiet.sa_handler = [](int) {};
    ::sigaction(SIGPIPE, &quiet, nullptr);
    StopSignals stopSignals;
    CliJoin join(appFolder, options, ::isatty(STDOUT_FILENO) == 1, stdout, stderr);
    QObject::connect(&stopSignals, &StopSignals::received, &join, &CliJoin::interrupt);
    QObject::connect(&join, &CliJoin::finished, &app, &QCoreApplication::exit);
    QTimer::singleShot(0, &join, &CliJoin::start);
    return app.exec();
}
