#include "tests/support/programRun.h"

#include <QProcess>
#include <QProcessEnvironment>

ProgramRun RunProgram(const QString& program, const QStringList& args, int parts,
                      const QStringList& environment) {
    QProcess process;
    if (parts > 0 || !environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        if (parts > 0)
            added.insert(QStringLiteral("CORVANE_ENCODER_PARTS"), QString::number(parts));
        for (const QString& entry : environment)
            added.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(added);
    }
    process.start(program, args);
    // Generous: a loaded machine may take many times longer than an idle one.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
    }
    ProgramRun run;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.output = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    return run;
}

ProgramRun Ffmpeg(const QStringList& args) {
    return RunProgram(QStringLiteral("ffmpeg"),
                      QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                                  QStringLiteral("-loglevel"), QStringLiteral("error")} +
                          args);
}
