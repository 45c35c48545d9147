/*
 * Runs corvane-cli as a child process from a temporary application folder and checks what it
 * leaves behind. Each test builds a Folder holding a copy of the program, the encoder, the shipped
 * profiles and empty in/ and out/ folders, then makes the clips it needs. The program is started
 * through QProcess, and finish() gathers the exit code, exit status and both output streams into a
 * CliResult. Checks then read the output lines, the job log in a cache folder of the test's own,
 * the files left on disk and the length of the joined output. PseudoTerminal stands in for a
 * terminal as standard output in the one test that needs the redrawn status line.
 */
#include "core/profiles/profileCatalogue.h"
#include "tests/engine/jobFixtures.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Filled by finish() from a process that has ended or timed out; the defaults only show in a
// result that was never filled.
struct CliResult {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Splits on '\n' and drops the one empty piece a final newline leaves, so "a\nb\n" gives {"a","b"}
// and an empty text gives {} rather than {""}; a '\r' stays inside its line.
QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every intermediate left anywhere under a folder.
QStringList aviFilesUnder(const QString& folder) {
    QStringList found;
    // Walks into subfolders; cleanPath keeps the paths comparable with the QDir::cleanPath values
    // the tests expect.
    QDirIterator it(folder, {QStringLiteral("*.avi")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir::cleanPath(it.next());
    return found;
}

// A terminal for the program's standard output: the far end of a pseudo
// terminal, read as the program writes so that it never blocks.
class PseudoTerminal final {
public:
    // O_NOCTTY keeps the test process from taking this terminal as its controlling one; if
    // opening, granting or unlocking fails, it returns with slave() empty, which the caller
    // checks.
    PseudoTerminal(int columns) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        // Sets the window size on the master side, so a program asking its terminal for its size
        // sees `columns` columns and 24 rows.
        struct winsize size = {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ::ioctl(m_master, TIOCSWINSZ, &size);
        m_slave = QString::fromLocal8Bit(::ptsname(m_master));
        ::fcntl(m_master, F_SETFL, O_NONBLOCK);
        // Each time the master becomes readable it is drained, so the pty buffer never fills and
        // the child's writes never wait on the test.
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    // The notifier goes first, so it never watches a descriptor that has already been closed.
    ~PseudoTerminal() {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString slave() const { return m_slave; }
    // Reads until read() returns 0 or -1 and returns everything seen since construction, so each
    // call returns a growing text. The notifier is disabled on EIO because a level-triggered
    // notifier would otherwise keep firing on that end.
    QByteArray drain() {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_seen.append(buffer, got);
        if (got < 0 && errno == EIO)
            m_notifier->setEnabled(false); // the program has closed its end
        return m_seen;
    }

private:
    // -1 while no master is open; the destructor closes only a valid descriptor.
    int m_master = -1;
    QString m_slave;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Everything read from the master so far, in arrival order.
    QByteArray m_seen;
};

} // namespace

// corvane-cli as a script runs it: from its own application folder (a copy in
// a temporary one, with the built encoder and the shipped profiles), on clips
// made for each test, checked by exit status, output and what is left behind.
class TestCli final : public QObject {
    Q_OBJECT

    struct Folder {
        TestAppDir app;
        QString program;

        // Sets owner-execute on the copied program so it can be started; the in/ and out/ folders
        // sit beside it, so relative paths given to the program land inside this folder.
        Folder() {
            program = app.filePath(QStringLiteral("corvane-cli"));
            QFile::copy(TestAppDir::buildAppDir() + QStringLiteral("corvane-cli"), program);
            QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
            app.installEncoder();
            app.installShippedProfiles();
            QDir().mkpath(app.filePath(QStringLiteral("in")));
            QDir().mkpath(app.filePath(QStringLiteral("out")));
        }

        // Makes the clip under in/ with the default spec apart from its length. A failure only
        // logs a warning and the path is still returned, so the test fails later at the point
        // where the program cannot read that file.
        QString clip(const QString& name, double seconds = 1.0) const {
            const QString path = app.filePath(QStringLiteral("in/") + name);
            ClipSpec spec;
            spec.seconds = seconds;
            QString error;
            if (!MakeClip(path, spec, &error))
                qWarning("%s", qPrintable(error));
            return path;
        }

        // Uses the application folder as the working folder, so "out/joined" and "--temp work"
        // resolve inside it.
        void setUp(QProcess& process, const QStringList& arguments) const {
            process.setProgram(program);
            process.setArguments(arguments);
            process.setWorkingDirectory(app.path());
        }

        // The job log goes into a cache folder of the test's own.
        void keepLogsInOwnCache(QProcess& process) const {
            // Copies the whole environment and overrides only XDG_CACHE_HOME; tests then look for
            // logs under cache/Corvane/logs. This must be called before start().
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                               app.filePath(QStringLiteral("cache")));
            process.setProcessEnvironment(environment);
        }

        // The spy connects only after start(), so a process that has already ended is caught by
        // the NotRunning check instead of waiting out the full timeout. Output is read only after
        // the wait, which means bytes a readyRead handler has already taken are not included.
        CliResult finish(QProcess& process, int timeoutMs) const {
            QSignalSpy finished(&process, &QProcess::finished);
            if (process.state() != QProcess::NotRunning && finished.isEmpty())
                finished.wait(timeoutMs);
            CliResult result;
            result.exitCode = process.exitCode();
            result.status = process.exitStatus();
            result.out = QString::fromUtf8(process.readAllStandardOutput());
            result.err = QString::fromUtf8(process.readAllStandardError());
            return result;
        }

        // One-shot run with a two-minute default timeout, for tests that need neither a changed
        // environment nor live output.
        CliResult run(const QStringList& arguments, int timeoutMs = 120000) const {
            QProcess process;
            setUp(process, arguments);
            process.start();
            return finish(process, timeoutMs);
        }
    };

    // Both the program and the encoder library must be executable in the build's application
    // folder.
    static bool built() {
        return QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("corvane-cli"))
                   .isExecutable() &&
               QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable();
    }

    // The two-argument arg() fills %2 and %3 in one pass, so a "%3" inside stdout is not replaced.
    // The trailing newline of stdout is what puts "--- stderr" on a line of its own.
    static QString describe(const CliResult& r) {
        return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3")
            .arg(r.exitCode)
            .arg(r.out, r.err);
    }

    static double durationOf(const QString& path) { return ReadMediaFacts(path).durationMs; }

private slots:
    // A QSKIP here skips every test in the class at once.
    void initTestCase() {
        if (!built())
            QSKIP("corvane-cli or the encoder is not built into the application folder");
    }

    // Three clips joined with a shipped profile into an output given relative
    // to the working folder and without extension; standard output is a pipe,
    // so progress comes as plain lines.
    void joinsThreeClips() {
        Folder f;
        const QStringList clips{f.clip(QStringLiteral("first.mpg")),
                                f.clip(QStringLiteral("second clip.avi"), 1.5),
                                f.clip(QStringLiteral("third.mp4"))};
        // The temp folder comes from Preferences.ini, which stays as it was.
        const QByteArray preferences =
            "[Main]\nTemp Dir=" + f.app.filePath(QStringLiteral("work")).toUtf8() + "\n";
        // Only Temp Dir is stored; after the run the file is checked against both its timestamp
        // and these exact bytes.
        const QString preferencesPath =
            f.app.writeFile(QStringLiteral("Preferences.ini"), preferences);
        const QDateTime written = QFileInfo(preferencesPath).lastModified();

        QProcess process;
        // The output is given without an extension; the expected path is out/joined.avi because
        // the profile's ".avi" is appended.
        f.setUp(process,
                QStringList{"--profile", "AVI - MPEG-4 and MP3", "-o", "out/joined"} + clips);
        f.keepLogsInOwnCache(process);
        process.start();
        const CliResult r = f.finish(process, 120000);
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(describe(r)));
        QCOMPARE(r.err, QString());

        const QString output = f.app.filePath(QStringLiteral("out/joined.avi"));
        // With a pipe as standard output the program must draw nothing in place: no carriage
        // return and no escape sequence.
        QVERIFY(!r.out.contains(QLatin1Char('\r')));
        QVERIFY(!r.out.contains(QChar(0x1b)));
        QStringList steps;
        QList<int> tenths;
        // "Total" lines are pulled out so that the remaining step lines can be compared exactly,
        // while the captured percentages go into tenths.
        static const QRegularExpression totalLine(QStringLiteral(
            "^Total (\\d+)%, \\d\\d:\\d\\d:\\d\\d elapsed, \\d\\d:\\d\\d:\\d\\d left$"));
        for (const QString& line : linesOf(r.out)) {
            const auto match = totalLine.match(line);
            if (match.hasMatch())
                tenths << match.captured(1).toInt();
            else
                steps << line;
        }
        // Exactly these seven lines, in this order, with full input paths and the extension-added
        // output path.
        QCOMPARE(steps, (QStringList{
                            QStringLiteral("Profile: AVI - MPEG-4 and MP3 (.avi)"),
                            QStringLiteral("Converting 1/3: ") + clips[0],
                            QStringLiteral("Converting 2/3: ") + clips[1],
                            QStringLiteral("Converting 3/3: ") + clips[2],
                            QStringLiteral("Joining 3 files: ") + output,
                            QStringLiteral("The joining is completed successfully."),
                            QStringLiteral("Output file: ") + output,
                        }));
        // There must be at least one Total line, the last one must read 100, and the values must
        // never go down; for example 40, 40, 100 passes but 60, 40 fails.
        QVERIFY(!tenths.isEmpty());
        QCOMPARE(tenths.last(), 100);
        QVERIFY(std::is_sorted(tenths.begin(), tenths.end()));

        const MediaFacts facts = ReadMediaFacts(output);
        QCOMPARE(facts.format, QStringLiteral("AVI"));
        double sum = 0;
        for (const QString& clip : clips)
            sum += durationOf(clip);
        // The output must run within 300 ms of the summed input lengths; for clips of about 1, 1.5
        // and 1 s the sum is about 3500 ms, so roughly 3200 to 3800 ms passes.
        QVERIFY2(qAbs(facts.durationMs - sum) <= 300,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(facts.durationMs).arg(sum)));

        // The stored temp folder was created and used, and no .avi intermediate remains anywhere
        // in it.
        QVERIFY(QFileInfo(f.app.filePath(QStringLiteral("work"))).isDir());
        QCOMPARE(aviFilesUnder(f.app.filePath(QStringLiteral("work"))), QStringList());
        QCOMPARE(QFileInfo(preferencesPath).lastModified(), written);
        QFile stored(preferencesPath);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), preferences);

        // The same job as the window's: each conversion was told the join's
        // options and encoded its picture and sound for the join, which
        // copied them all.
        const QDir logs(f.app.filePath(QStringLiteral("cache/Corvane/logs")));
        const QStringList logNames = logs.entryList({QStringLiteral("job-*.log")}, QDir::Files);
        // Exactly one job log is expected, which confirms the run wrote into the test's own cache.
        QCOMPARE(logNames.size(), 1);
        QFile log(logs.filePath(logNames.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logText = log.readAll();
        // One such line is expected per input, so three inputs give a count of 3.
        QCOMPARE(logText.count("Join options: used, the picture is encoded for the join"), 3);
        QVERIFY2(logText.contains("Copying the picture of 3 of 3 inputs and their sound\n"),
                 logText.constData());
    }

    // On a terminal: the same line per input, and a status line with both
    // bars and the times, redrawn in place and never wider than the terminal.
    void terminalShowsBars() {
        Folder f;
        const QStringList clips{f.clip(QStringLiteral("a.avi")), f.clip(QStringLiteral("b.avi"))};
        // 72 columns; the width check further down depends on this number.
        PseudoTerminal terminal(72);
        QVERIFY(!terminal.slave().isEmpty());
        QProcess process;
        f.setUp(process, QStringList{"-o", "out/joined.avi"} + clips);
        // Only standard output goes to the terminal; standard error stays a pipe and is read by
        // finish().
        process.setStandardOutputFile(terminal.slave());
        process.start();
        const CliResult r = f.finish(process, 120000);
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        // Terminal bytes arrive through the notifier after the process may already have ended, so
        // the test polls until the final line shows up.
        QTRY_VERIFY_WITH_TIMEOUT(terminal.drain().contains("Output file: "), 10000);
        const QString screen = QString::fromUtf8(terminal.drain());

        // The terminal turns every line end into "\r\n"; a "\r" before the
        // status line is a redraw.
        QVERIFY2(screen.contains(QStringLiteral("Converting 1/2: ") + clips[0]),
                 qPrintable(screen));
        QVERIFY(screen.contains(QStringLiteral("Converting 2/2: ") + clips[1]));
        QVERIFY(screen.contains(QStringLiteral("Joining 2 files: ")));
        // Each redraw starts with '\r'; the capture keeps it, and mid(1) strips it from each drawn
        // line.
        static const QRegularExpression status(
            QStringLiteral("\rrun \\[[#.]+\\] +\\d+% \\| all \\[[#.]+\\] +\\d+% \\| [0-9:]+ "
                           "elapsed, [0-9:]+ left"));
        QStringList drawn;
        auto it = status.globalMatch(screen);
        while (it.hasNext())
            drawn << it.next().captured(0).mid(1);
        // At least three redraws are required, so a single final status line does not pass.
        QVERIFY2(drawn.size() >= 3, qPrintable(screen));
        for (const QString& line : drawn)
            QVERIFY2(line.size() <= 72 - 3, qPrintable(line)); // room for an echoed ^C
        // The last redraw shows the run bar at 100% and the all bar made only of '#' at 100%.
        QVERIFY(drawn.last().contains(QStringLiteral("100% | all [")));
        QVERIFY2(drawn.last().contains(QRegularExpression(QStringLiteral("all \\[#+\\] 100%"))),
                 qPrintable(drawn.last()));
    }

    // Folders (walked in name order, given relative to the working folder)
    // and list files, kept in command-line order; a file named twice is
    // joined twice, with a note, since the program cannot ask.
    void addsFoldersAndListFiles() {
        Folder f;
        const QString listed = f.clip(QStringLiteral("listed.mpg"));
        QDir().mkpath(f.app.filePath(QStringLiteral("in/set")));
        // "b second" is made before "a first", so the expected order a-then-b shows the program
        // sorts by name and not by creation order.
        const QString second = f.clip(QStringLiteral("set/b second.avi"));
        const QString first = f.clip(QStringLiteral("set/a first.mpg"));
        // The text file in the folder is skipped; only four conversions are expected.
        f.app.writeFile(QStringLiteral("in/set/notes.txt"), "not a video");
        const QString list = f.app.writeFile(QStringLiteral("in/list.tmp"),
                                             (listed + QStringLiteral("\n")).toUtf8());
        // Order: the list file gives `listed`, the folder gives `first` and `second`, then
        // `listed` again, which makes `listed` entries 1 and 4.
        const CliResult r =
            f.run({"--temp", "work", "-o", "out/joined.avi", list, "in/set", listed});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        // Exactly one note on standard error, naming the duplicate; the exit status is still 0.
        QCOMPARE(r.err, QStringLiteral("corvane-cli: %1 is listed more than once and is joined "
                                       "each time\n")
                            .arg(listed));
        QStringList converting;
        for (const QString& line : linesOf(r.out))
            if (line.startsWith(QStringLiteral("Converting ")))
                converting << line;
        QCOMPARE(converting, (QStringList{QStringLiteral("Converting 1/4: ") + listed,
                                          QStringLiteral("Converting 2/4: ") + first,
                                          QStringLiteral("Converting 3/4: ") + second,
                                          QStringLiteral("Converting 4/4: ") + listed}));
        // The temp folder, given relative to the working folder, was used and emptied.
        QVERIFY(QFileInfo(f.app.filePath(QStringLiteral("work"))).isDir());
        QCOMPARE(aviFilesUnder(f.app.filePath(QStringLiteral("work"))), QStringList());
        // `listed` is counted twice because it is joined twice.
        const double sum = 2 * durationOf(listed) + durationOf(first) + durationOf(second);
        QVERIFY(qAbs(durationOf(f.app.filePath(QStringLiteral("out/joined.avi"))) - sum) <= 300);
    }

    void listsProfiles_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("chosen");
        // With no stored position, or a stored one that is out of range (99) or -1, the AVI
        // profile carries the "* " marker; a stored 2 must mark the DVD NTSC profile.
        QTest::newRow("no Preferences.ini") << QByteArray() << "AVI - MPEG-4 and MP3";
        QTest::newRow("stored position")
            << QByteArray("[Main]\nProfile=2\n") << "DVD NTSC - MPEG-2 VOB";
        QTest::newRow("position past the end")
            << QByteArray("[Main]\nProfile=99\n") << "AVI - MPEG-4 and MP3";
        QTest::newRow("no selection stored")
            << QByteArray("[Main]\nProfile=-1\n") << "AVI - MPEG-4 and MP3";
    }
    void listsProfiles() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, chosen);
        Folder f;
        if (!preferences.isEmpty())
            f.app.writeFile(QStringLiteral("Preferences.ini"), preferences);
        const CliResult r = f.run({"--list-profiles"});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        QCOMPARE(r.err, QString());

        const QStringList names = ProfileCatalogue(f.app.info().profilesDir);
        // At least 12 profiles must be shipped, and each must load and name an output type the
        // program knows.
        QVERIFY(names.size() >= 12);
        QStringList expected;
        for (const QString& name : names) {
            EncodingChoices choices;
            QVERIFY(choices.loadProfile(ProfilePathFor(f.app.info().profilesDir, name)));
            QVERIFY(OutputTypes().contains(choices.outputExt));
            // Marker, then the extension padded to 5 characters, two spaces and the name: ".mp4"
            // becomes ".mp4 " and gives "  .mp4   MP4 - H.264 and AAC".
            expected << (name == chosen ? QStringLiteral("* ") : QStringLiteral("  ")) +
                            choices.outputExt.leftJustified(5) + QStringLiteral("  ") + name;
        }
        QCOMPARE(linesOf(r.out), expected);
        QVERIFY(r.out.contains(QStringLiteral("  .mp4   MP4 - H.264 and AAC\n")));
        QVERIFY(r.out.contains(QStringLiteral("  .flv   Flash Video FLV\n")));
    }

    // Whatever is wrong with the inputs, the profile or the output is said in
    // one line on standard error, with exit status 1, before any encoder runs.
    void refusesBadJobs_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // "@" stands for the application folder, "CLIP" and "CLIP2" for good clips.
        QTest::newRow("missing input") << QStringList{"-o", "out/x.avi", "CLIP", "@in/gone.avi"}
                                       << "@in/gone.avi does not exist";
        // Only the start of the reason is fixed; startsWith further down lets the library's own
        // explanation follow it.
        QTest::newRow("unreadable input")
            << QStringList{"-o", "out/x.avi", "CLIP", "@in/broken.avi"}
            << "Cannot add \"@in/broken.avi\": ";
        QTest::newRow("not a video type")
            << QStringList{"-o", "out/x.avi", "CLIP", "@in/notes.txt"}
            << "@in/notes.txt is not a video type Corvane reads (.avi, .mpg, .mpeg, .mp4, .wmv, "
               ".mov, .vob, .asf)";
        QTest::newRow("folder without videos") << QStringList{"-o", "out/x.avi", "CLIP", "@out"}
                                               << "the folder @out holds no video file";
        QTest::newRow("list file naming a missing file")
            << QStringList{"-o", "out/x.avi", "@in/list.tmp"} << "@in/lost.mpg does not exist";
        QTest::newRow("unreadable list file") << QStringList{"-o", "out/x.avi", "@in/none.tmp"}
                                              << "Cannot open file \"@in/none.tmp\".";
        QTest::newRow("one input only") << QStringList{"-o", "out/x.avi", "CLIP"}
                                        << "Please add at least 2 videos to the task for joining.";
        QTest::newRow("output folder missing")
            << QStringList{"-o", "@nowhere/x.avi", "CLIP", "CLIP2"}
            << "The output path does not exist. Please specify another one.";
        // The trailing slash leaves a folder with no file name.
        QTest::newRow("no output name")
            << QStringList{"-o", "@out/", "CLIP", "CLIP2"} << "Please specify the output file.";
        QTest::newRow("unknown profile")
            << QStringList{"--profile", "Betamax", "-o", "out/x.avi", "CLIP", "CLIP2"}
            << "no profile named \"Betamax\" (see --list-profiles)";
    }
    void refusesBadJobs() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        Folder f;
        const QString clip = f.clip(QStringLiteral("good.mpg"));
        const QString clip2 = f.clip(QStringLiteral("good.mov"));
        // 4000 bytes of 'x' that carry a video extension but hold no video.
        f.app.writeFile(QStringLiteral("in/broken.avi"), QByteArray(4000, 'x'));
        f.app.writeFile(QStringLiteral("in/notes.txt"), "text");
        // The blank line between the entries must not cause an error of its own: the expected
        // reason names the missing lost.mpg.
        f.app.writeFile(QStringLiteral("in/list.tmp"),
                        (clip + QStringLiteral("\n\n") +
                         f.app.filePath(QStringLiteral("in/lost.mpg")) + QStringLiteral("\n"))
                            .toUtf8());
        // replace() changes the argument in place; CLIP and CLIP2 become the two good clips, and
        // '@' becomes the folder path.
        for (QString& argument : arguments)
            argument = argument == QLatin1String("CLIP") ? clip
                       : argument == QLatin1String("CLIP2")
                           ? clip2
                           : argument.replace(QLatin1Char('@'), f.app.path());
        reason.replace(QLatin1Char('@'), f.app.path());

        const CliResult r = f.run(arguments);
        // Exit 1 with a single stderr line that begins with the expected reason.
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 1, qPrintable(describe(r)));
        QCOMPARE(linesOf(r.err).size(), 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("corvane-cli: ") + reason), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("Converting")));
        // The only .avi anywhere under the folder is the broken input, so neither an intermediate
        // nor out/x.avi was made.
        QCOMPARE(aviFilesUnder(f.app.path()),
                 QStringList{QDir::cleanPath(f.app.filePath(QStringLiteral("in/broken.avi")))});
    }

    // An input that is added but cannot be converted whole (an MP4 cut off
    // after 40 % of its bytes, its index at the front): exit 1, the reason
    // first and the file second on one line, then where the job log is; no
    // intermediate and no output left.
    void damagedInputFails() {
        Folder f;
        const QString good = f.clip(QStringLiteral("good.mpg"));
        const QString cut = f.app.filePath(QStringLiteral("in/cut.mp4"));
        // A 3-second MP4 with its index at the front, cut after 40% of its bytes, so it still
        // opens but cannot be read to the end.
        ClipSpec spec;
        spec.seconds = 3.0;
        ClipLook look;
        look.indexAtFront = true;
        QString error;
        QVERIFY2(MakeClip(cut, spec, look, &error), qPrintable(error));
        QVERIFY(CutFileOff(cut, 0.4));
        QProcess process;
        f.setUp(process, QStringList{"--temp", f.app.filePath(QStringLiteral("work")), "-o",
                                     "out/joined.avi", good, cut});
        f.keepLogsInOwnCache(process);
        process.start();
        const CliResult r = f.finish(process, 120000);
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 1, qPrintable(describe(r)));
        const QStringList lines = linesOf(r.err);
        // One line for the reason and the file, one line for the log path.
        QCOMPARE(lines.size(), 2);
        static const QRegularExpression reason(QStringLiteral(
            "^corvane-cli: Only \\d+\\.\\d s of \\d+\\.\\d s could be read: the file is cut off "
            "or damaged\\.; Could not convert the file (.*)\\.$"));
        const QRegularExpressionMatch match = reason.match(lines.first());
        QVERIFY2(match.hasMatch(), qPrintable(r.err));
        // The captured file must be the cut clip, not the good one.
        QCOMPARE(match.captured(1), cut);
        const QString logLine = QStringLiteral("corvane-cli: what the encoder printed is in ");
        QVERIFY2(lines.last().startsWith(logLine +
                                         f.app.filePath(QStringLiteral("cache/Corvane/logs/job-"))),
                 qPrintable(r.err));
        // The log path is the rest of the second line; the log must hold the encoder's own
        // message.
        QFile log(lines.last().mid(logLine.size()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("corvane-encoder: only "));
        QCOMPARE(aviFilesUnder(f.app.filePath(QStringLiteral("work"))), QStringList());
        // The temp folder must be completely empty, hidden entries included, and not just free of
        // .avi files.
        QCOMPARE(QDir(f.app.filePath(QStringLiteral("work")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!QFileInfo::exists(f.app.filePath(QStringLiteral("out/joined.avi"))));
    }

    void refusesWrongCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // Command-line faults are reported ahead of any file check: a.avi does not exist, yet the
        // reason names only the missing -o.
        QTest::newRow("no -o") << QStringList{"a.avi", "b.avi"}
                               << "no output file given (-o OUTPUT)";
        QTest::newRow("no inputs") << QStringList{"-o", "x.avi"} << "no input given";
        QTest::newRow("unknown option")
            << QStringList{"--quiet", "-o", "x.avi", "a.avi"} << "unknown option --quiet";
        QTest::newRow("both choices")
            << QStringList{"--rename", "--overwrite", "-o", "x.avi", "a.avi", "b.avi"}
            << "--overwrite and --rename exclude each other";
    }
    void refusesWrongCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        Folder f;
        const CliResult r = f.run(arguments);
        // Exit 2, nothing on standard output, and the usage text after a blank line.
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 2, qPrintable(describe(r)));
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(QStringLiteral("corvane-cli: ") + reason +
                                  QStringLiteral("\n\nUsage: corvane-cli ")),
                 qPrintable(r.err));
    }

    void helpShowsUsage() {
        Folder f;
        // Help goes to standard output with exit 0 and an empty standard error.
        const CliResult r = f.run({"--help"});
        QVERIFY2(r.exitCode == 0, qPrintable(describe(r)));
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.startsWith(QStringLiteral("Usage: corvane-cli [--profile NAME] [--temp DIR] "
                                                "[--overwrite|--rename] -o OUTPUT INPUT...\n")));
        QVERIFY(r.out.contains(QStringLiteral("the stored position")));
        QVERIFY(r.out.endsWith(
            QStringLiteral("\nThe default profile is now \"AVI - MPEG-4 and MP3\".\n")));
    }

    // A stop signal during the conversion stops the job as the Stop button
    // does: the intermediates go, no encoder is left running, no output.
    void stopSignalCancels_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stopSignalCancels() {
        QFETCH(int, signalNumber);
        Folder f;
        // 2-second clips, so the first conversion is still running when the signal arrives.
        const QStringList clips{f.clip(QStringLiteral("a.mpg"), 2),
                                f.clip(QStringLiteral("b.mpg"), 2),
                                f.clip(QStringLiteral("c.mpg"), 2)};
        QProcess process;
        f.setUp(process, QStringList{"--temp", f.app.filePath(QStringLiteral("work")), "-o",
                                     "out/joined.avi"} +
                             clips);
        QByteArray seen;
        bool sent = false;
        // Output is taken as it comes, and the signal is sent once, as soon as the first
        // conversion line appears.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
            seen += process.readAllStandardOutput();
            if (!sent && seen.contains("Converting 1/3: ")) {
                sent = true;
                ::kill(static_cast<pid_t>(process.processId()), signalNumber);
            }
        });
        process.start();
        CliResult r = f.finish(process, 120000);
        // The handler has already consumed these bytes, so finish() returned only the rest.
        r.out = QString::fromUtf8(seen) + r.out;
        QVERIFY(sent);
        // The program exits normally with 128 plus the signal number, e.g. 130 for SIGINT (2) and
        // 143 for SIGTERM (15).
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 128 + signalNumber,
                 qPrintable(describe(r)));
        QCOMPARE(r.err, QStringLiteral("corvane-cli: The Coversion is canceled.\n"));
        QVERIFY(!r.out.contains(QStringLiteral("Joining")));
        QCOMPARE(aviFilesUnder(f.app.filePath(QStringLiteral("work"))), QStringList());
        QVERIFY(!QFileInfo::exists(f.app.filePath(QStringLiteral("out/joined.avi"))));
        // Polls for up to 5 s until processesMentioning reports nothing for this folder's path.
        QTRY_COMPARE_WITH_TIMEOUT(processesMentioning(f.app.path()), QStringList(), 5000);
    }

    // The job's own check, after the profile's extension is added: without a
    // choice the program refuses; with one it replaces or writes beside.
    void existingOutput_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("written"); // empty: nothing written
        // Without a choice, exit 1 and nothing written; --overwrite replaces the file; --rename
        // writes joined_1.avi beside it.
        QTest::newRow("no choice") << "" << 1 << "";
        QTest::newRow("--overwrite") << "--overwrite" << 0 << "out/joined.avi";
        QTest::newRow("--rename") << "--rename" << 0 << "out/joined_1.avi";
    }
    void existingOutput() {
        QFETCH(QString, choice);
        QFETCH(int, exitCode);
        QFETCH(QString, written);
        Folder f;
        const QStringList clips{f.clip(QStringLiteral("a.mpg")), f.clip(QStringLiteral("b.avi"))};
        // The clash is visible only once ".avi" is added to the given "out/joined".
        const QString existing =
            f.app.writeFile(QStringLiteral("out/joined.avi"), "an earlier join");
        QStringList arguments{"-o", "out/joined"};
        if (!choice.isEmpty())
            arguments << choice;
        const CliResult r = f.run(arguments + clips);
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == exitCode,
                 qPrintable(describe(r)));
        // Without --profile, the profile the window selects first.
        QVERIFY(r.out.startsWith(QStringLiteral("Profile: AVI - MPEG-4 and MP3 (.avi)\n")));
        // Refused before any conversion, with the existing file named on standard error.
        if (written.isEmpty()) {
            QCOMPARE(r.err, QStringLiteral("corvane-cli: %1 exists; give --overwrite or --rename "
                                           "to replace it or to write beside it\n")
                                .arg(existing));
            QVERIFY(!r.out.contains(QStringLiteral("Converting")));
        } else {
            QCOMPARE(r.err, QString());
            const QString output = f.app.filePath(written);
            QVERIFY2(r.out.endsWith(QStringLiteral("Output file: ") + output + QLatin1Char('\n')),
                     qPrintable(r.out));
            QVERIFY(qAbs(durationOf(output) - durationOf(clips[0]) - durationOf(clips[1])) <= 300);
        }
        QFile earlier(existing);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        // The earlier content must survive exactly when --overwrite was not given.
        QCOMPARE(earlier.readAll() == "an earlier join", choice != QLatin1String("--overwrite"));
    }
};

// No GUI application; the event loop still runs for the QSocketNotifier, the spies and the QTRY
// polling.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
