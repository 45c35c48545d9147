/*
 * Runs whole join jobs with the real encoder from the application folder on short clips made for
 * each test. It checks the commands, the job log, the message boxes, the task statuses, the files
 * left behind, and the joined output's format and length. Each test starts the job through the
 * fixture and waits for its ended signal, and every test is skipped when the encoder is not built.
 * Stops are triggered from signals or a polling timer at chosen moments; after them no
 * intermediate, work folder or encoder process may remain. A second job over the same folder and
 * settings shows that two jobs at once keep their files apart.
 */
#include "tests/engine/jobFixtures.h"
#include "tests/support/testMedia.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Only files ending in .avi, the intermediates' extension, are listed; folders are not counted.
QStringList intermediatesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.avi")}, QDir::Files);
}

// A second job beside a fixture's, over the same application folder, profile
// and preferences, with a task list, boxes and a window of its own.
struct OtherJob {
    TaskListModel tasks;
    FakePrompter prompter;
    RecordingOpener opener;
    FakePowerOff powerOff;
    RecordingView view;
    std::unique_ptr<JoinJob> job;

    // Shares the fixture's application info, setting boxes and preferences, so both jobs read one
    // profile and one temp folder setting and write logs to the same folder. The task list,
    // prompter, opener, power-off and view are its own, so each job's messages and events can be
    // told apart.
    explicit OtherJob(Fixture& f) {
        JoinJobContext context;
        context.info = f.app.info();
        context.tasks = &tasks;
        context.choices = &f.choices;
        context.preferences = &f.preferences;
        context.prompter = &prompter;
        context.opener = &opener;
        context.powerOff = &powerOff;
        context.view = &view;
        job = std::make_unique<JoinJob>(context);
        job->setLogFolder(f.app.filePath(QStringLiteral("logs/")));
    }
};

} // namespace

// Whole jobs with the real encoder on clips made for each test.
class TestJoinRuns final : public QObject {
    Q_OBJECT

    static bool haveEncoder() {
        // The encoder must be built into the shared application folder and be executable;
        // otherwise initTestCase skips every test.
        return QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable();
    }

    // Clips of a second, in different formats, sizes, frame rates and sample rates.
    static void addClips(Fixture& f, int count) {
        // There are four kinds, taken in order, so count is at most four.
        const QList<std::pair<QString, ClipSpec>> kinds{
            {QStringLiteral("first.mpg"), {320, 240, 25, 1.0, true, 48000, 2}},
            {QStringLiteral("second clip.avi"), {176, 144, 15, 1.0, true, 22050, 1}},
            {QStringLiteral("third.mp4"), {352, 288, 30, 1.0, false, 44100, 2}},
            {QStringLiteral("fourth.mov"), {240, 180, 24, 1.0, true, 32000, 2}},
        };
        for (int i = 0; i < count; ++i) {
            const QString path = f.app.filePath(QStringLiteral("in/") + kinds[i].first);
            QDir().mkpath(f.app.filePath(QStringLiteral("in")));
            QString error;
            QVERIFY2(MakeClip(path, kinds[i].second, &error), qPrintable(error));
            // The length in the task list is the clip's measured duration, which the job later
            // compares with the joined output.
            f.addEntry(path, ReadMediaFacts(path).durationMs / 1000.0);
        }
    }

    static void runToEnd(Fixture& f) {
        QSignalSpy ended(f.job.get(), &JoinJob::ended);
        f.start();
        // The whole job gets up to 90 s; a job that never ends fails the test here.
        QVERIFY(ended.wait(90000));
    }

    static void expectNoEncoderLeft(Fixture& f) {
        // Polled for five seconds, because a stopped encoder may take a moment to exit.
        QTRY_COMPARE_WITH_TIMEOUT(processesMentioning(f.app.path()), QStringList(), 5000);
    }

private slots:
    void initTestCase() {
        if (!haveEncoder())
            QSKIP("the encoder is not built into the application folder");
    }

    // Three mixed clips, a temp folder given without its trailing slash and
    // an output name with blanks and without extension.
    void joinsAndReportsSuccess() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 3);
        QDir().mkpath(f.app.filePath(QStringLiteral("out dir")));
        f.preferences.tempDir = f.app.filePath(QStringLiteral("work"));
        // The name has no extension and contains blanks: .avi is added, and the paths are quoted
        // in the commands.
        f.view.output = f.app.filePath(QStringLiteral("out dir/my join"));
        runToEnd(f);

        const QString output = f.app.filePath(QStringLiteral("out dir/my join.avi"));
        QCOMPARE(f.view.output, output);
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Complete|The joining is completed successfully.")});
        QCOMPARE(f.opener.paths, QStringList{f.app.filePath(QStringLiteral("out dir"))});
        // The intermediates lived in the job's own folder inside the temp folder.
        const QString temp = f.job->workFolder();
        QVERIFY2(temp.startsWith(f.app.filePath(QStringLiteral("work/corvane-job-"))),
                 qPrintable(temp));
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            ltvItemData item;
            f.tasks.ReadTaskItem(i, TaskField::Caption, item);
            // Each conversion writes the work folder plus its index and .avi, with the profile's
            // fixed options. The input is read back from the task list.
            expected << QStringLiteral(" \"%1\" -o \"%2%3.avi\" -oac mp3lame -ovc lavc -ofps 30 "
                                       "-vf scale=320:240")
                            .arg(item.InputFile, temp)
                            .arg(i);
        }
        QString join;
        for (int i = 0; i < 3; ++i)
            join += QStringLiteral(" \"") + temp + QString::number(i) + QStringLiteral(".avi\"");
        // The join command lists the three intermediates in order, then the output, then the
        // profile's join options after a double space.
        join += QStringLiteral(" -o \"") + output +
                QStringLiteral("\"  -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=600:mbd=2:autoaspect "
                               "-oac mp3lame -lameopts vbr=2:q=6 -channels 2 -vf scale=320:240 "
                               "-srate 44100");
        expected << join;
        QCOMPARE(f.commands, expected);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.status(i), QStringLiteral("Complete"));
        QCOMPARE(Fixture::entriesOf(f.app.filePath(QStringLiteral("work"))), QStringList());
        QCOMPARE(f.view.events.last(), QStringLiteral("unlock"));
        QCOMPARE(f.job->progress().total.shown(), 100);

        // The log holds every command, what the encoder said, and the end.
        const QString log = f.logText();
        for (const QString& command : expected)
            QVERIFY2(log.contains(QStringLiteral("$ ") + f.app.info().encoderPath + command),
                     qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Pos:")));
        // Four runs in all, the three conversions and the join, each ended with code 0.
        QCOMPARE(log.count(QStringLiteral("[ended with exit code 0]")), 4);
        QVERIFY(log.endsWith(QStringLiteral("\nThe job completed.\n")));

        const MediaFacts facts = ReadMediaFacts(output);
        QCOMPARE(facts.format, QStringLiteral("AVI"));
        QCOMPARE(facts.width, 320);
        QCOMPARE(facts.height, 240);
        // Three one-second clips must give about 3 s within 0.3 s, and the sound must last as long
        // as the picture within the same margin.
        QVERIFY2(qAbs(facts.videoDurationMs - 3000) <= 300,
                 qPrintable(QString::number(facts.videoDurationMs)));
        QVERIFY2(qAbs(facts.audioDurationMs - facts.videoDurationMs) <= 300,
                 qPrintable(QString::number(facts.audioDurationMs)));
    }

    // Every conversion run is told the join's option string and encodes its
    // picture for the join; the join run is not told, and copies them all.
    // What each run heard shows in what it printed, which the log keeps.
    void conversionsEncodeThePictureForTheJoin() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 3);
        f.view.output = f.app.filePath(QStringLiteral("joined.avi"));
        runToEnd(f);
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Complete|The joining is completed successfully.")});

        const QString log = f.logText();
        const QString joinOptions =
            QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=600:mbd=2:autoaspect "
                           "-oac mp3lame -lameopts vbr=2:q=6 -channels 2 -vf scale=320:240 "
                           "-srate 44100");
        // The log names the option string the conversions are given, ended by a newline.
        QVERIFY2(log.contains(QStringLiteral("CORVANE_JOIN_OPTIONS for the conversions:") +
                              joinOptions + QLatin1Char('\n')),
                 qPrintable(log));
        // The log in runs: what came before the first, then one per command.
        const QStringList runs = log.split(QStringLiteral("\n$ "));
        // The text before the first command, plus three conversions and one join, gives 5 pieces.
        QCOMPARE(runs.size(), 5);
        for (int i = 1; i <= 3; ++i)
            QVERIFY2(runs.at(i).contains(QLatin1String(
                         "\nJoin options: used, the picture is encoded for the join\n")),
                     qPrintable(runs.at(i)));
        // In the join run the options follow the last quoted intermediate.
        QVERIFY2(runs.at(4).contains(QStringLiteral("\" ") + joinOptions), qPrintable(runs.at(4)));
        QVERIFY2(!runs.at(4).contains(QLatin1String("Join options")), qPrintable(runs.at(4)));
        // The profile writes MP3 at a rate and channels of its own: the
        // conversions made the sound for the join as well, which copied it too.
        QVERIFY2(runs.at(4).contains(
                     QLatin1String("Copying the picture of 3 of 3 inputs and their sound\n")),
                 qPrintable(runs.at(4)));

        const MediaFacts facts = ReadMediaFacts(f.view.output);
        QCOMPARE(facts.format, QStringLiteral("AVI"));
        QCOMPARE(facts.width, 320);
        QVERIFY2(qAbs(facts.videoDurationMs - 3000) <= 300,
                 qPrintable(QString::number(facts.videoDurationMs)));
        QVERIFY2(qAbs(facts.audioDurationMs - facts.videoDurationMs) <= 300,
                 qPrintable(QString::number(facts.audioDurationMs)));
    }

    void stop_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("outputMayRemain");
        // The value of when names the moment of the stop. "run N" is the command with index N
        // counted from 0, so run 2 is entry 2's conversion and run 4 is the join. The other two
        // values watch a row's status.
        QTest::newRow("while entry 2 of 4 converts")
            << "run 2" << QStringList{"Waiting for joining", "Waiting for joining", "Stop", "OK"}
            << "Cancel|The Coversion is canceled." << 3 << false;
        // The stop comes as row 0 turns to Waiting for joining. Row 1 shows Stop although its run
        // never began, and only one command was made.
        QTest::newRow("between entries 0 and 1")
            << "converted 0" << QStringList{"Waiting for joining", "Stop", "OK", "OK"}
            << "Cancel|The Coversion is canceled." << 1 << false;
        // The stop comes as the join pass begins: all four conversions ran but the join did not,
        // and every row shows Stop.
        QTest::newRow("before the join run starts")
            << "joining" << QStringList{"Stop", "Stop", "Stop", "Stop"}
            << "Cancel|The Joining is canceled." << 4 << false;
        // Part of the output may remain on disk only when the join run itself is stopped.
        QTest::newRow("while joining") << "run 4" << QStringList{"Stop", "Stop", "Stop", "Stop"}
                                       << "Cancel|The Joining is canceled." << 5 << true;
    }

    void stop() {
        QFETCH(QString, when);
        QFETCH(QStringList, statuses);
        QFETCH(QString, message);
        QFETCH(int, runs);
        QFETCH(bool, outputMayRemain);
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 4);
        if (when.startsWith(QLatin1String("run "))) {
            const int run = when.mid(4).toInt();
            // Pressed once the run's encoder is under way.
            QObject::connect(f.job.get(), &JoinJob::encoderStarted, f.job.get(), [&f, run] {
                // commands.size() is run + 1 just after that run's command was recorded. The stop
                // is queued on the event loop so it does not run inside the signal.
                if (f.commands.size() == run + 1)
                    QTimer::singleShot(0, f.job.get(), [&f] { f.job->stop(); });
            });
        } else {
            const QString status = when == QLatin1String("joining")
                                       ? QStringLiteral("Joining")
                                       : QStringLiteral("Waiting for joining");
            // Row 3 is the last of four, and its status turning to Joining marks the join pass.
            const int row = when == QLatin1String("joining") ? 3 : 0;
            // Here stop is called from inside the model's change signal.
            QObject::connect(&f.tasks, &TaskListModel::dataChanged, f.job.get(), [&f, row, status] {
                if (f.status(row) == status)
                    f.job->stop();
            });
        }
        runToEnd(f);
        QStringList got;
        for (int i = 0; i < 4; ++i)
            got << f.status(i);
        QCOMPARE(got, statuses);
        QCOMPARE(f.shown(), QStringList{message});
        QCOMPARE(f.commands.size(), runs);
        // Whatever the moment of the stop, no intermediate and no work folder remains.
        QCOMPARE(intermediatesIn(f.job->tempFolder()), QStringList());
        QVERIFY(!QFileInfo::exists(f.job->workFolder()));
        if (!outputMayRemain)
            QVERIFY(!QFileInfo::exists(f.view.output));
        QCOMPARE(int(f.job->state()), int(JobState::Idle));
        QCOMPARE(f.view.events.last(), QStringLiteral("unlock"));
        QVERIFY(!f.job->progress().progressPanelShown);
        QVERIFY(!f.job->progress().timerActive());
        expectNoEncoderLeft(f);
    }

    // Stop while a conversion encodes its picture for the join, its ffmpeg
    // runs at work: the conversion is cancelled as any other, and nothing of
    // the job is left, not even a scratch file.
    void stopWhileAConversionEncodesForTheJoin() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 1);
        // Long enough that its conversion is surely still at work when Stop comes.
        const QString longClip = f.app.filePath(QStringLiteral("in/long.mp4"));
        QString error;
        QVERIFY2(MakeClip(longClip, {320, 240, 25, 60.0, true, 44100, 2}, &error),
                 qPrintable(error));
        f.addEntry(longClip, 60.0);
        f.preferences.tempDir = f.app.filePath(QStringLiteral("work"));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, f.job.get(), [&f, &watch] {
            // The second run has said it encodes for the join and its
            // position has moved on.
            const QString log = f.logText();
            // Pos followed by a digit from 1 to 9, found after the second mention of the join
            // options, shows that the second run has moved past its start.
            const qsizetype told = log.lastIndexOf(QLatin1String("Join options: used"));
            if (log.count(QLatin1String("Join options: used")) == 2 &&
                QRegularExpression(QStringLiteral("Pos: +[1-9]")).match(log, told).hasMatch()) {
                watch.stop();
                f.job->stop();
            }
        });
        // The log is polled every 20 ms.
        watch.start(20);
        runToEnd(f);

        QCOMPARE(f.status(0), QStringLiteral("Waiting for joining"));
        QCOMPARE(f.status(1), QStringLiteral("Stop"));
        QCOMPARE(f.shown(), QStringList{QStringLiteral("Cancel|The Coversion is canceled.")});
        QCOMPARE(f.commands.size(), 2);
        // The work folder, scratch files included, is gone from the temp folder.
        QCOMPARE(Fixture::entriesOf(f.app.filePath(QStringLiteral("work"))), QStringList());
        QVERIFY(!QFileInfo::exists(f.view.output));
        expectNoEncoderLeft(f);
    }

    // A file the encoder cannot read fails its conversion: an error, never the
    // success message, and no join. The box says why first, then which file,
    // and offers the log, which holds the encoder's own words.
    void unreadableInputFails() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 1);
        // 4000 bytes of 'x' is a file the encoder cannot read as media.
        const QString broken =
            f.app.writeFile(QStringLiteral("in/broken.avi"), QByteArray(4000, 'x'));
        f.addEntry(broken);
        runToEnd(f);
        QCOMPARE(f.prompter.messages.size(), 1);
        const auto& box = f.prompter.messages.first();
        QCOMPARE(int(box.kind), int(FakePrompter::Kind::ErrorWithQuestion));
        QCOMPARE(box.caption, QStringLiteral("Conversion Failed"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot read input '") + broken),
                 qPrintable(box.text));
        QVERIFY2(box.text.endsWith(QStringLiteral(".\n\nCould not convert the file ") + broken +
                                   QLatin1Char('.')),
                 qPrintable(box.text));
        // The encoder's own prefix appears in the log but is stripped from the box.
        QVERIFY(!box.text.contains(QStringLiteral("corvane-encoder")));
        QCOMPARE(box.question, QStringLiteral("Open the job log to see what the encoder printed?"));
        // The opener got the log path, so the fake prompter's answer to the question opened the
        // log.
        QCOMPARE(f.opener.paths, QStringList{f.job->logPath()});
        const QString log = f.logText();
        QVERIFY2(log.contains(QStringLiteral("corvane-encoder: Cannot read input '") + broken),
                 qPrintable(log));
        QVERIFY(log.contains(f.commands.last()));
        QVERIFY(log.contains(QStringLiteral("[ended with exit code 1]")));
        // The first entry converted and waits. The second is marked Error, and no join command
        // follows the two conversions.
        QCOMPARE(f.status(0), QStringLiteral("Waiting for joining"));
        QCOMPARE(f.status(1), QStringLiteral("Error"));
        QCOMPARE(f.commands.size(), 2);
        QCOMPARE(intermediatesIn(f.job->tempFolder()), QStringList());
        QVERIFY(!QFileInfo::exists(f.view.output));
        QCOMPARE(f.view.events.last(), QStringLiteral("unlock"));
        QVERIFY(!f.job->progress().progressPanelShown);
    }

    // The output folder vanishes while the inputs are converted: the join
    // fails, and says so.
    void failedJoinIsReported() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 2);
        f.view.output = f.app.filePath(QStringLiteral("gone/joined.avi"));
        QDir().mkpath(f.app.filePath(QStringLiteral("gone")));
        // The output folder is removed once the first entry has converted, so the conversions work
        // and the join has nowhere to write.
        QObject::connect(&f.tasks, &TaskListModel::dataChanged, f.job.get(), [&f] {
            if (f.status(0) == QLatin1String("Waiting for joining"))
                QDir(f.app.filePath(QStringLiteral("gone"))).removeRecursively();
        });
        runToEnd(f);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages.first().caption, QStringLiteral("Joining Failed"));
        QVERIFY2(f.prompter.messages.first().text.endsWith(
                     QStringLiteral(".\n\nCould not join the files into ") + f.view.output +
                     QLatin1Char('.')),
                 qPrintable(f.prompter.messages.first().text));
        // A failed join marks every entry Error.
        QCOMPARE(f.status(0), QStringLiteral("Error"));
        QCOMPARE(f.status(1), QStringLiteral("Error"));
        QCOMPARE(intermediatesIn(f.job->tempFolder()), QStringList());
    }

    // Each entry's length as the task list holds it is what the output must
    // reach: here the list says 4 s for clips of 1 s, as if pieces were lost
    // on the way. The run itself ends well, but the job fails with the figures.
    void shortOutputIsAFailedJoin() {
        Fixture f(true);
        f.useFixtureProfile();
        QDir().mkpath(f.app.filePath(QStringLiteral("in")));
        for (const char* name : {"in/a.mpg", "in/b.mpg"}) {
            const QString path = f.app.filePath(QString::fromLatin1(name));
            QVERIFY(MakeClip(path));
            // Each clip is listed as 4 s, 8 s together, which the joined output must reach.
            f.addEntry(path, 4.0);
        }
        runToEnd(f);
        QCOMPARE(f.captionsShown(), QStringList{QStringLiteral("Joining Failed")});
        const QString text = f.prompter.messages.first().text;
        // The pattern allows for the encoder: the join plays 1.x or 2.x s, so 6.x or 7.x s of the
        // 8.0 s are missing.
        static const QRegularExpression figures(
            QStringLiteral("^The joined file plays [12]\\.\\d s, but the inputs last 8\\.0 s "
                           "together: [67]\\.\\d s are missing\\.\n\nCould not join the files "
                           "into (.*)\\.$"));
        const QRegularExpressionMatch match = figures.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1), f.view.output);
        QCOMPARE(f.status(0), QStringLiteral("Error"));
        QCOMPARE(f.status(1), QStringLiteral("Error"));
        // The short output is deleted, and nothing is left in the application's temp folder.
        QVERIFY(!QFileInfo::exists(f.view.output));
        QCOMPARE(Fixture::entriesOf(f.app.filePath(QStringLiteral("temp"))), QStringList());
    }

    // A cache folder that cannot be written costs the log, nothing else.
    void joinsWithoutALog() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 2);
        // A plain file named logs in the application folder stands where a log folder would be
        // made.
        f.app.writeFile(QStringLiteral("logs"), "a file where the log folder should be");
        runToEnd(f);
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Complete|The joining is completed successfully.")});
        QVERIFY(f.job->logPath().isEmpty());
        QCOMPARE(ReadMediaFacts(f.view.output).format, QStringLiteral("AVI"));
    }

    // Two jobs at once from one application folder, each with clips of its
    // own colours and lengths: each output is its own clips, whole, in order.
    void twoJobsAtOnce() {
        Fixture f(true);
        f.useFixtureProfile();
        f.preferences.tempDir.clear(); // both use the application's temp folder
        OtherJob other(f);
        QDir().mkpath(f.app.filePath(QStringLiteral("in")));
        auto add = [&f](TaskListModel& tasks, const QString& name, const QString& colour,
                        double seconds) {
            const QString path = f.app.filePath(QStringLiteral("in/") + name);
            ClipSpec spec;
            spec.seconds = seconds;
            ClipLook look;
            look.colour = colour;
            QString error;
            QVERIFY2(MakeClip(path, spec, look, &error), qPrintable(error));
            const int row = tasks.appendEmptyRow();
            ltvItemData item;
            item.InputFile = path;
            item.LengthText = SecondsToTimeText(ReadMediaFacts(path).durationMs / 1000.0);
            item.StatusText = QStringLiteral("OK");
            tasks.WriteTaskItem(row, TaskField::All, item);
        };
        add(f.tasks, QStringLiteral("red.avi"), QStringLiteral("red"), 1.0);
        add(f.tasks, QStringLiteral("green.mpg"), QStringLiteral("green"), 1.0);
        add(other.tasks, QStringLiteral("blue.avi"), QStringLiteral("blue"), 1.5);
        add(other.tasks, QStringLiteral("yellow.mpg"), QStringLiteral("yellow"), 1.5);
        add(other.tasks, QStringLiteral("white.mpg"), QStringLiteral("white"), 1.5);
        f.view.output = f.app.filePath(QStringLiteral("out/first.avi"));
        const QString otherOutput = f.app.filePath(QStringLiteral("out/second.avi"));

        QSignalSpy firstEnded(f.job.get(), &JoinJob::ended);
        QSignalSpy otherEnded(other.job.get(), &JoinJob::ended);
        f.start();
        // The second job starts straight from a request built from its own list, using the
        // fixture's profile.
        other.job->start({otherOutput, f.view.profile, JobRequest::EntriesOf(other.tasks)});
        // Both are under way before either has converted anything.
        QCOMPARE(int(f.job->state()), int(JobState::Running));
        QCOMPARE(int(other.job->state()), int(JobState::Running));
        QVERIFY(f.job->workFolder() != other.job->workFolder());
        // Both jobs together get up to three minutes.
        QTRY_VERIFY_WITH_TIMEOUT(firstEnded.size() == 1 && otherEnded.size() == 1, 180000);

        const QString done = QStringLiteral("Complete|The joining is completed successfully.");
        QCOMPARE(f.shown(), QStringList{done});
        QCOMPARE(other.prompter.captions(), QStringList{QStringLiteral("Complete")});
        const struct {
            QString output;
            double seconds;
            QString firstInput;
        } expected[] = {{f.view.output, 2.0, f.app.filePath(QStringLiteral("in/red.avi"))},
                        {otherOutput, 4.5, f.app.filePath(QStringLiteral("in/blue.avi"))}};
        for (const auto& job : expected) {
            const MediaFacts facts = ReadMediaFacts(job.output);
            QVERIFY2(qAbs(facts.durationMs / 1000.0 - job.seconds) <= 0.3,
                     qPrintable(QStringLiteral("%1: %2 ms").arg(job.output).arg(facts.durationMs)));
            const QString colour = FirstFrameColour(job.output);
            const QString source = FirstFrameColour(job.firstInput);
            QVERIFY2(
                ColoursAlike(colour, source),
                qPrintable(
                    QStringLiteral("%1 begins with %2, not %3").arg(job.output, colour, source)));
        }
        // Both work folders in the shared temp folder are gone.
        QCOMPARE(Fixture::entriesOf(f.app.filePath(QStringLiteral("temp"))), QStringList());
    }

    // The rename choice writes to the first free name and overwrites nothing.
    void renameWritesAFreeName() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 2);
        f.preferences.overwrite = OverwritePolicy::Rename;
        // joined.avi and joined_1.avi both exist, so the join must write joined_2.avi while the
        // view keeps the name asked for.
        f.view.output = f.app.writeFile(QStringLiteral("out/joined.avi"), "first");
        f.app.writeFile(QStringLiteral("out/joined_1.avi"), "second");
        runToEnd(f);
        QCOMPARE(f.view.output, f.app.filePath(QStringLiteral("out/joined.avi")));
        QVERIFY(f.commands.last().contains(
            QStringLiteral(" -o \"") + f.app.filePath(QStringLiteral("out/joined_2.avi")) + '"'));
        auto content = [&f](const char* name) {
            QFile file(f.app.filePath(QString::fromLatin1(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Neither existing file is touched.
        QCOMPARE(content("out/joined.avi"), QByteArray("first"));
        QCOMPARE(content("out/joined_1.avi"), QByteArray("second"));
        QCOMPARE(ReadMediaFacts(f.app.filePath(QStringLiteral("out/joined_2.avi"))).format,
                 QStringLiteral("AVI"));
        QCOMPARE(f.opener.paths, QStringList{f.app.filePath(QStringLiteral("out"))});
    }

    // Power-off comes first and closes the program without a message.
    void powerOffAfterCompletion() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 2);
        f.preferences.turnOff = true;
        f.preferences.exitProgram = true;
        runToEnd(f);
        // One power-off request, no message and no folder opened; the view's last event is the
        // close.
        QCOMPARE(f.powerOff.requests, 1);
        QCOMPARE(f.prompter.messages.size(), 0);
        QCOMPARE(f.view.events.last(), QStringLiteral("close"));
        QVERIFY(f.opener.paths.isEmpty());
    }

    // Closing the window during a job lets the job finish, with its message,
    // and then closes the program.
    void closeDuringJob() {
        Fixture f(true);
        f.useFixtureProfile();
        addClips(f, 2);
        QObject::connect(f.job.get(), &JoinJob::encoderStarted, f.job.get(),
                         [&f] { QVERIFY(f.job->deferWindowClose()); });
        QStringList eventsAtMessage;
        // Keeps the view's events as they are when the message is shown, to prove the close comes
        // only after it.
        f.prompter.onMessage = [&](const FakePrompter::Message&) {
            eventsAtMessage = f.view.events;
        };
        runToEnd(f);
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Complete|The joining is completed successfully.")});
        QVERIFY(!eventsAtMessage.contains(QStringLiteral("close")));
        QCOMPARE(f.view.events.last(), QStringLiteral("close"));
    }
};

QTEST_GUILESS_MAIN(TestJoinRuns)
#include "test_joinRuns.moc"
