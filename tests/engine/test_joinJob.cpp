/*
 * Tests the job that converts each task entry to an intermediate file and then joins the
 * intermediates into the output. The Fixture wires the job to a task list, the setting boxes, the
 * preferences, a fake prompter and a view that records its events, and it collects each encoder
 * command the job starts. The checks made before any run are tested row by row. Each refusal
 * leaves the job Idle with every entry still OK. The other tests cover the output extension, which
 * temp folder is chosen and cleaned, the first free output name, and a stop while idle; in them
 * the job gets as far as its first command and then ends.
 */
#include "core/engine/joinJob.h"
#include "core/profiles/encodingChoices.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"
#include "core/tasks/timeText.h"
#include "tests/engine/jobFixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class TestJoinJob final : public QObject {
    Q_OBJECT

private slots:
    void refusals_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("output"); // "@" stands for the application folder
        QTest::addColumn<QString>("acodec");
        QTest::addColumn<bool>("outputExists");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("focus");
        QTest::addColumn<QString>("outputAfter");

        const QStringList listThenOutput{QStringLiteral("focus list"),
                                         QStringLiteral("focus output")};
        // Fewer than two entries is refused before the output is looked at, so no focus moves and
        // no extension is added.
        QTest::newRow("one entry")
            << 1 << "@out/a.avi"
            << "MP3" << false
            << "Add More Videos|Please add at least 2 videos to the task for joining."
            << QStringList() << "@out/a.avi";
        // A name without a folder counts as a path that does not exist.
        QTest::newRow("bare file name")
            << 2 << "movie.mpg"
            << "MP3" << false
            << "Output path does not exist|The output path does not exist. Please specify "
               "another one."
            << listThenOutput << "movie.mpg";
        QTest::newRow("missing folder")
            << 2 << "@nowhere/a.avi"
            << "MP3" << false
            << "Output path does not exist|The output path does not exist. Please specify "
               "another one."
            << listThenOutput << "@nowhere/a.avi";
        QTest::newRow("folder only")
            << 2 << "@out/"
            << "MP3" << false << "Icorrect Filename|Please specify the output file."
            << listThenOutput << "@out/";
        // The 12.5 typed in the bitrate box is refused for MP2. By then the extension has been
        // added, and only the list gets focus.
        QTest::newRow("MP2 bitrate not a whole number")
            << 2 << "@out/a"
            << "MP2" << false << "Invalid Audio Bitrate|The Audio bitrate is invalid."
            << QStringList{QStringLiteral("focus list")} << "@out/a.avi";
        // The output file exists, and the fake prompter gives the one answer queued, No.
        QTest::newRow("existing output, answer No")
            << 2 << "@out/a"
            << "MP3" << true
            << "File Exists|The output file is existent. Do you want to continue and overwrite "
               "it? \n\rClick \"No\" to specify another output filename."
            << listThenOutput << "@out/a.avi";
    }

    // Every refusal shows its box and changes nothing but the focus (and the
    // extension added before the question).
    void refusals() {
        QFETCH(int, entries);
        QFETCH(QString, output);
        QFETCH(QString, acodec);
        QFETCH(bool, outputExists);
        QFETCH(QString, message);
        QFETCH(QStringList, focus);
        QFETCH(QString, outputAfter);

        Fixture f(false);
        for (int i = 0; i < entries; ++i)
            f.addEntry(f.app.filePath(QStringLiteral("in%1.avi").arg(i)));
        // QString::replace changes output in place, so the value compared later uses the same
        // substitution.
        f.view.output = output.replace(QLatin1Char('@'), f.app.path());
        f.choices.box(SettingBox::Acodec).entries = {acodec};
        f.choices.box(SettingBox::Acodec).selected = 0;
        // The same typed bitrate goes into every row. The MP3 row with an existing output gets
        // past it to the overwrite question, so only the MP2 row refuses it.
        f.choices.box(SettingBox::Abitrate).typedText = QStringLiteral("12.5");
        if (outputExists)
            f.app.writeFile(QStringLiteral("out/a.avi"), "old");
        f.prompter.answers = {false};

        f.start();
        QCOMPARE(f.shown(), QStringList{message});
        QCOMPARE(f.view.events, focus);
        QCOMPARE(f.view.output, outputAfter.replace(QLatin1Char('@'), f.app.path()));
        QCOMPARE(int(f.job->state()), int(JobState::Idle));
        QVERIFY(f.commands.isEmpty());
        QVERIFY(!f.job->progress().progressPanelShown);
        for (int i = 0; i < entries; ++i)
            QCOMPARE(f.status(i), QStringLiteral("OK"));
    }

    void extensionRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outputExt");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("missing extension added") << "a"
                                                 << ".avi"
                                                 << "a.avi";
        QTest::newRow("case does not matter") << "a.AVI"
                                              << ".avi"
                                              << "a.AVI";
        // The extension is compared without regard to case. A different extension stays, and the
        // output's own extension is added after it.
        QTest::newRow("other extension stays") << "a.mpg"
                                               << ".avi"
                                               << "a.mpg.avi";
        QTest::newRow("upper-case match") << "a.MPG"
                                          << ".mpg"
                                          << "a.MPG";
    }

    // Without an encoder in the application folder the first run cannot
    // start: the job says so and returns to its idle look.
    void extensionRule() {
        QFETCH(QString, name);
        QFETCH(QString, outputExt);
        QFETCH(QString, nameAfter);
        Fixture f(false);
        f.addEntry(f.app.filePath(QStringLiteral("in0.avi")));
        f.addEntry(f.app.filePath(QStringLiteral("in1.avi")));
        f.choices.outputExt = outputExt;
        f.view.output = f.app.filePath(QStringLiteral("out/") + name);
        QSignalSpy ended(f.job.get(), &JoinJob::ended);

        f.start();
        QCOMPARE(f.view.output, f.app.filePath(QStringLiteral("out/") + nameAfter));
        // Right after start the view is locked; the unlock comes only once the failed run has
        // ended.
        QCOMPARE(f.view.events.last(), QStringLiteral("lock"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Corvane|Error. Please re-install Corvane")});
        QCOMPARE(int(f.prompter.messages.first().kind), int(FakePrompter::Kind::Plain));
        // The first entry was marked Converting when its run failed, and the second was never
        // reached. The one recorded command is the first conversion.
        QCOMPARE(f.status(0), QStringLiteral("Converting"));
        QCOMPARE(f.status(1), QStringLiteral("OK"));
        QCOMPARE(f.view.events.last(), QStringLiteral("unlock"));
        QCOMPARE(int(f.job->state()), int(JobState::Idle));
        QVERIFY(!f.job->progress().progressPanelShown);
        QVERIFY(!f.job->progress().timerActive());
        QCOMPARE(f.commands.size(), 1);
    }

    void tempFolder_data() {
        QTest::addColumn<QString>("setting"); // "@" stands for the application folder
        QTest::addColumn<QString>("used");
        // A setting without a trailing slash gets one. A missing parent or an empty setting falls
        // back to the application's temp folder.
        QTest::newRow("without trailing slash") << "@work"
                                                << "@work/";
        QTest::newRow("with trailing slash") << "@work/"
                                             << "@work/";
        QTest::newRow("parent missing: application temp") << "@no/such/tmp"
                                                          << "@temp/";
        QTest::newRow("empty setting: application temp") << ""
                                                         << "@temp/";
    }

    void tempFolder() {
        QFETCH(QString, setting);
        QFETCH(QString, used);
        Fixture f(false);
        f.addEntry(f.app.filePath(QStringLiteral("in0.avi")));
        f.addEntry(f.app.filePath(QStringLiteral("in1.avi")));
        f.preferences.tempDir = setting.replace(QLatin1Char('@'), f.app.path());
        QSignalSpy ended(f.job.get(), &JoinJob::ended);
        f.start();
        QVERIFY(ended.wait(5000));
        const QString folder = used.replace(QLatin1Char('@'), f.app.path());
        QCOMPARE(f.job->tempFolder(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        // The intermediates go into the job's own folder inside it, which
        // goes when the job ends, even after a failed start.
        const QString own = f.job->workFolder();
        QVERIFY2(own.startsWith(folder + QStringLiteral("corvane-job-")), qPrintable(own));
        // The first intermediate is the work folder plus the entry index and .avi, quoted in the
        // first command.
        QVERIFY(f.commands.first().contains(QLatin1Char('"') + own + QStringLiteral("0.avi\"")));
        // The temp folder is empty again after the job, even though the job ended after one
        // command.
        QCOMPARE(Fixture::entriesOf(folder), QStringList());
    }

    // The next job removes the folder a killed job left behind, but never the
    // folder of a job that still runs, nor anything else in the temp folder.
    void abandonedFoldersCleanedByTheNextJob() {
        Fixture f(false);
        f.addEntry(f.app.filePath(QStringLiteral("in0.avi")));
        f.addEntry(f.app.filePath(QStringLiteral("in1.avi")));
        f.preferences.tempDir = f.app.filePath(QStringLiteral("work"));
        // A job folder holding a .lock file and an intermediate, as a killed job would leave it.
        f.app.writeFile(QStringLiteral("work/corvane-job-k1lled/.lock"), "");
        f.app.writeFile(QStringLiteral("work/corvane-job-k1lled/0.avi"), "left by a killed job");
        f.app.writeFile(QStringLiteral("work/notes.txt"), "the user's");
        // A JobFolder made here stands for a job that still runs; its folder must survive the next
        // job.
        JobFolder running;
        QString reason;
        QVERIFY(running.create(f.app.filePath(QStringLiteral("work/")), &reason));
        QSignalSpy ended(f.job.get(), &JoinJob::ended);
        f.start();
        QVERIFY(ended.wait(5000));
        QCOMPARE(f.commands.size(), 1);
        QCOMPARE(Fixture::entriesOf(f.app.filePath(QStringLiteral("work"))),
                 (QStringList{QDir(running.path()).dirName(), QStringLiteral("notes.txt")}));
    }

    // Neither the temp folder nor the fallback can be made: the box names the
    // folder and the reason, and the window is back to its idle look.
    void noTempFolder() {
        Fixture f(false);
        f.addEntry(f.app.filePath(QStringLiteral("in0.avi")));
        f.addEntry(f.app.filePath(QStringLiteral("in1.avi")));
        f.preferences.tempDir = f.app.filePath(QStringLiteral("no/such/tmp"));
        // A plain file named temp blocks the fallback, so creating temp/ fails with the system's
        // "File exists" reason.
        f.app.writeFile(QStringLiteral("temp"), "a file where the folder should be");
        f.start();
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(int(f.prompter.messages.first().kind), int(FakePrompter::Kind::Error));
        QCOMPARE(f.prompter.messages.first().text,
                 QStringLiteral("Could not create the temp folder ") +
                     f.app.filePath(QStringLiteral("temp/")) + QStringLiteral(": File exists"));
        QCOMPARE(f.view.events.last(), QStringLiteral("unlock"));
        QVERIFY(!f.view.locked);
        QCOMPARE(int(f.job->state()), int(JobState::Idle));
        QVERIFY(!f.job->progress().progressPanelShown);
        QVERIFY(!f.job->progress().timerActive());
        QVERIFY(f.commands.isEmpty());
    }

    void firstFreeName_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // The first unused suffix from _1 upward is taken. With _1 free the result is a_1; with _1
        // taken it is a_2; with _1 and _3 taken, the gap _2 is used.
        QTest::newRow("nothing taken") << QStringList{"a.avi"} << "a_1.avi";
        QTest::newRow("_1 taken") << QStringList{"a.avi", "a_1.avi"} << "a_2.avi";
        QTest::newRow("gap is used") << QStringList{"a.avi", "a_1.avi", "a_3.avi"} << "a_2.avi";
        // A folder named a_1.avi takes that name just as a file would.
        QTest::newRow("folder of that name counts")
            << QStringList{"a.avi", "a_1.avi/"} << "a_2.avi";
    }

    void firstFreeName() {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        TestAppDir dir;
        for (const QString& name : existing) {
            // A trailing slash in the list means a folder is made instead of a file.
            if (name.endsWith(QLatin1Char('/')))
                QDir().mkpath(dir.filePath(name));
            else
                dir.writeFile(name, "x");
        }
        QCOMPARE(
            JoinJob::FirstFreeName(dir.filePath(QStringLiteral("a.avi")), QStringLiteral(".avi")),
            dir.filePath(expected));
    }

    void stopWhileIdleDoesNothing() {
        Fixture f(false);
        QSignalSpy state(f.job.get(), &JoinJob::stateChanged);
        // No state change is signalled, and an idle job does not hold back a window close.
        f.job->stop();
        QCOMPARE(state.size(), 0);
        QVERIFY(!f.job->deferWindowClose());
    }
};

QTEST_GUILESS_MAIN(TestJoinJob)
#include "test_joinJob.moc"
