/*
 * Runs the join window end to end: each test builds a WindowFixture, adds clips, drives the job
 * with runToEnd, then checks the prompter's messages, the list's status column, the work folder
 * and the output file. Lambdas on JoinJob::encoderStarted pick one run by how many commands the
 * fixture has recorded so far, and use it to inspect the window mid-job or to press Stop or close
 * at that point. Facts read from the inputs and the output check the container, the frame size and
 * the durations. initTestCase skips every test when the encoder library is not an executable in
 * the build's application folder.
 */
#include "core/engine/optionBuilder.h"
#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/mainForm.h"
#include "tests/app/jobWindowFixture.h"
#include "tests/engine/jobFixtures.h"
#include "tests/support/fakeDialogs.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/recordingOpener.h"
#include "tests/support/smallAviProfile.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// The media format libmediainfo reports for each output extension.
QString containerOf(const QString& ext) {
    // Built once on first call; several extensions share a container, so only the container name
    // is compared, not the exact extension.
    static const QHash<QString, QString> formats{
        {QStringLiteral(".avi"), QStringLiteral("AVI")},
        {QStringLiteral(".mp4"), QStringLiteral("MPEG-4")},
        {QStringLiteral(".mov"), QStringLiteral("MPEG-4")},
        {QStringLiteral(".mpg"), QStringLiteral("MPEG-PS")},
        {QStringLiteral(".vob"), QStringLiteral("MPEG-PS")},
        {QStringLiteral(".wmv"), QStringLiteral("Windows Media")},
        {QStringLiteral(".asf"), QStringLiteral("Windows Media")},
        {QStringLiteral(".flv"), QStringLiteral("Flash Video")}};
    // The extension is lowercased before lookup, so ".MP4" also matches; an unknown extension
    // gives an empty string, which would not equal a real reported format.
    return formats.value(LowerAscii(ext));
}

// The window and its job, with a shipped profile when the build has them,
// else a small one of our own, and output into out/joined.
struct WindowFixture : JobWindowFixture {
    WindowFixture() {
        // Ask makes an existing output file raise the "File Exists" prompt, which
        // overwriteAnsweredNo relies on; tests that want another policy set it after construction.
        preferences.overwrite = OverwritePolicy::Ask;
        useProfile();
        // The name has no extension; the job appends choices.outputExt, as joinsMixedClips checks.
        form->edtOutputFile()->setText(appDir.filePath(QStringLiteral("out/joined")));
        // Shown so that the isVisible checks in expectIdleLook and the close tests mean something.
        form->show();
    }

    void useProfile() {
        // Because of the short-circuit, the catalogue is only read when installing succeeded;
        // either failure writes the small AVI profile, so there is always at least one profile to
        // choose.
        if (!appDir.installShippedProfiles() ||
            ProfileCatalogue(appDir.info().profilesDir).isEmpty())
            appDir.writeFile(QStringLiteral("Profiles/Small AVI.bpf"), SmallAviProfile);
        // Takes the first profile in catalogue order; a failed QVERIFY here returns from
        // useProfile and records the failure.
        QVERIFY(chooseProfile(ProfileCatalogue(appDir.info().profilesDir).first()));
    }

    QStringList statuses() const {
        QStringList all;
        for (int row = 0; row < model.count(); ++row)
            all << model.index(row, 3).data().toString();
        return all;
    }

    void expectIdleLook() {
        QVERIFY(!form->panBottomLeft()->isVisible());
        QVERIFY(form->panBottomCenter()->isVisible());
        QVERIFY(form->tbtnStart()->isEnabled());
        QVERIFY(form->tbtnAddFile()->isEnabled());
        QVERIFY(form->tbtnSetting()->isEnabled());
        QVERIFY(form->ltvTask()->isEnabled());
        QVERIFY(!form->tbtnStop()->isEnabled());
        QCOMPARE(int(binding->job().state()), int(JobState::Idle));
        // Waits up to 5 s for the encoder processes started from the test folder to exit, since
        // they may outlive the job's own end.
        QTRY_COMPARE_WITH_TIMEOUT(processesMentioning(appDir.path()), QStringList(), 5000);
    }
};

const ClipSpec MpgClip{320, 240, 25, 1.0, true, 48000, 2};
const ClipSpec AviClip{176, 144, 15, 1.0, true, 22050, 1};
const ClipSpec SilentMp4Clip{352, 288, 30, 1.0, false, 44100, 2};
const ClipSpec MovClip{240, 180, 24, 1.0, true, 32000, 2};

} // namespace

class TestJoinWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable())
            QSKIP("the encoder is not built into the application folder");
    }

    // Mixed clips joined into one file in the profile's container and frame
    // size, as long as the inputs together, with the window showing the job.
    void joinsMixedClips() {
        WindowFixture f;
        QStringList inputs{f.addClip(QStringLiteral("one.mpg"), MpgClip),
                           f.addClip(QStringLiteral("two.avi"), AviClip),
                           f.addClip(QStringLiteral("three (silent).mp4"), SilentMp4Clip),
                           f.addClip(QStringLiteral("four.mov"), MovClip)};
        // Confirms that each of the four clips became one list entry before the job starts.
        QCOMPARE(f.model.count(), 4);
        // Summed input lengths are the expected length of the joined output, checked below.
        double inputMs = 0;
        for (const QString& input : inputs)
            inputMs += ReadMediaFacts(input).durationMs;

        // What the window shows while the job runs.
        bool checkedRunningLook = false;
        // Both lambdas receive every encoderStarted; the command count picks the run, and 2 here
        // means the second input, two.avi, is being converted.
        QObject::connect(&f.binding->job(), &JoinJob::encoderStarted, f.form.get(), [&] {
            if (f.commands.size() != 2)
                return;
            // Set before the checks, so a failed QVERIFY, which returns only from the lambda,
            // still leaves the flag set, and the test fails on the recorded check instead.
            checkedRunningLook = true;
            QVERIFY(f.form->panBottomLeft()->isVisible());
            QVERIFY(!f.form->panBottomCenter()->isVisible());
            QVERIFY(!f.form->tbtnStart()->isEnabled());
            QVERIFY(!f.form->tbtnAddFile()->isEnabled());
            QVERIFY(!f.form->ltvTask()->isEnabled());
            QVERIFY(f.form->tbtnStop()->isEnabled());
            QVERIFY(f.form->tbtnAbout()->isEnabled());
            QCOMPARE(f.form->labProcessTitle()->text(), QStringLiteral("Prepare (Converting):"));
            QCOMPARE(f.form->labConvertingFile()->text(), QStringLiteral("two.avi"));
            QCOMPARE(f.statuses().first(), QStringLiteral("Waiting for joining"));
            QCOMPARE(f.statuses().at(1), QStringLiteral("Converting"));
        });
        bool checkedJoinLook = false;
        QObject::connect(&f.binding->job(), &JoinJob::encoderStarted, f.form.get(), [&] {
            // With four inputs the fifth command is the final join, when every entry shows
            // "Joining".
            if (f.commands.size() != 5)
                return;
            checkedJoinLook = true;
            QCOMPARE(f.form->labProcessTitle()->text(),
                     QStringLiteral("Final Step: Joining all files..."));
            QVERIFY(!f.form->labConvertingFile()->isVisible());
            QCOMPARE(f.statuses(), QStringList(4, QStringLiteral("Joining")));
        });
        QVERIFY(f.runToEnd());
        QVERIFY(checkedRunningLook);
        QVERIFY(checkedJoinLook);

        const QString output = f.form->edtOutputFile()->text();
        // The job appended the extension to the name the fixture typed, and wrote it back into the
        // field.
        QCOMPARE(output, f.appDir.filePath(QStringLiteral("out/joined")) + f.choices.outputExt);
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Complete")});
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("The joining is completed successfully.")});
        QCOMPARE(f.statuses(), QStringList(4, QStringLiteral("Complete")));
        // Intermediate files of the conversions must all have been removed after a successful
        // join.
        QCOMPARE(QDir(f.appDir.filePath(QStringLiteral("work"))).entryList(QDir::Files),
                 QStringList());
        QCOMPARE(f.form->pgbTotal()->value(), 100);
        QCOMPARE(f.form->labTotalProgress()->text(), QStringLiteral("100%"));
        QCOMPARE(f.form->labCurProgress()->text(), QStringLiteral("100%"));
        f.expectIdleLook();

        const MediaFacts facts = ReadMediaFacts(output);
        QCOMPARE(facts.format, containerOf(f.choices.outputExt));
        const QString size = GetVideoSizeValue(
            ProfilePathFor(f.appDir.info().profilesDir, f.profileName), f.choices);
        QCOMPARE(QStringLiteral("%1:%2").arg(facts.width).arg(facts.height), size);
        // 100 ms per input, so 400 ms for four clips, allows for rounding at each seam.
        const double tolerance = 100.0 * inputs.size();
        QVERIFY2(
            qAbs(facts.durationMs - inputMs) <= tolerance,
            qPrintable(
                QStringLiteral("%1 ms for %2 ms of input").arg(facts.durationMs).arg(inputMs)));
        // The audio and video tracks must stay the same length, even though one input has no
        // sound.
        QVERIFY2(qAbs(facts.audioDurationMs - facts.videoDurationMs) <= tolerance,
                 qPrintable(QStringLiteral("audio %1 ms, video %2 ms")
                                .arg(facts.audioDurationMs)
                                .arg(facts.videoDurationMs)));
    }

    void stop_data() {
        // Counted from 0: Stop is pressed while command run+1 runs, so run 1 is the second
        // command.
        QTest::addColumn<int>("run"); // the run during which Stop is pressed
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("outputMayRemain");
        // Stopping while two.avi converts leaves the first entry waiting, the second stopped and
        // the third untouched.
        QTest::newRow("during the conversion")
            << 1 << QStringList{"Waiting for joining", "Stop", "OK"} << "The Coversion is canceled."
            << false;
        // With three inputs, run 3 is the fourth command, the join, so every entry shows "Stop".
        QTest::newRow("during the join")
            << 3 << QStringList(3, QStringLiteral("Stop")) << "The Joining is canceled." << true;
    }

    void stop() {
        QFETCH(int, run);
        QFETCH(QStringList, statuses);
        QFETCH(QString, text);
        QFETCH(bool, outputMayRemain);
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        f.addClip(QStringLiteral("two.avi"), AviClip);
        f.addClip(QStringLiteral("three.mov"), MovClip);
        // Captures run by value, so each data row uses its own value.
        QObject::connect(&f.binding->job(), &JoinJob::encoderStarted, f.form.get(), [&f, run] {
            if (f.commands.size() == run + 1)
                QTimer::singleShot(0, f.form.get(), [&f] { f.form->tbtnStop()->click(); });
        });
        QVERIFY(f.runToEnd());
        // No further command may start after Stop: the stopped run is the last one recorded.
        QCOMPARE(f.commands.size(), run + 1);
        QCOMPARE(f.statuses(), statuses);
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Cancel")});
        QCOMPARE(f.prompter.texts(), QStringList{text});
        QCOMPARE(QDir(f.appDir.filePath(QStringLiteral("work"))).entryList(QDir::Files),
                 QStringList());
        // A stop during the join may leave a partial output; a stop during the conversion must
        // leave none.
        if (!outputMayRemain)
            QVERIFY(!QFileInfo::exists(f.form->edtOutputFile()->text()));
        f.expectIdleLook();
    }

    // An input the encoder cannot read (it was damaged after it was added):
    // "Conversion Failed", never the success box.
    void unreadableInput() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        const QString broken = f.addClip(QStringLiteral("broken.avi"), AviClip);
        QCOMPARE(f.model.count(), 2);
        // Overwrites the added file with 3000 'x' bytes, so the entry was made from a good clip
        // but the encoder reads garbage.
        f.appDir.writeFile(QStringLiteral("in/broken.avi"), QByteArray(3000, 'x'));
        QVERIFY(f.runToEnd());
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Conversion Failed")});
        // The message ends with the path of the file that failed, after a blank line.
        QVERIFY(f.prompter.texts().first().endsWith(
            QStringLiteral("\n\nCould not convert the file ") + broken + QStringLiteral(".")));
        QCOMPARE(f.statuses(),
                 (QStringList{QStringLiteral("Waiting for joining"), QStringLiteral("Error")}));
        // Only the two conversions ran: the job ends after the failure and the join never starts.
        QCOMPARE(f.commands.size(), 2);
        f.expectIdleLook();
    }

    // An MP4 cut off after 40 % of its bytes, its index at the front, so its
    // full length still shows in the list: the conversion fails with the
    // reason and the file, the entry shows "Error", there is never a success
    // box, and nothing of the job is left in the temp folder.
    void damagedInput() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        const QString path = f.appDir.filePath(QStringLiteral("in/cut.mp4"));
        ClipSpec spec;
        // The other ClipSpec fields keep their defaults; only the length is set.
        spec.seconds = 3.0;
        ClipLook look;
        // With the index at the front, the full 3 s is still read from the header after the cut.
        look.indexAtFront = true;
        QString error;
        QVERIFY2(MakeClip(path, spec, look, &error), qPrintable(error));
        // Keeps 40 % of the bytes, so roughly 1.2 s of the 3 s can really be decoded.
        QVERIFY(CutFileOff(path, 0.4));
        // Adds the file as if given on the command line, which makes the second entry.
        f.form->runCommandLine({path});
        QCOMPARE(f.model.count(), 2);
        // Answers the error box's question with No, so no log is opened, as checked on
        // opener.paths below.
        f.prompter.answers = {false}; // the log is not opened
        QVERIFY(f.runToEnd());

        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Conversion Failed")});
        const FakePrompter::Message box = f.prompter.messages.first();
        QCOMPARE(int(box.kind), int(FakePrompter::Kind::ErrorWithQuestion));
        // Both lengths have one decimal; the file path is the only captured group.
        static const QRegularExpression reason(QStringLiteral(
            "^Only \\d+\\.\\d s of \\d+\\.\\d s could be read: the file is cut off or "
            "damaged\\.\n\nCould not convert the file (.*)\\.$"));
        const QRegularExpressionMatch match = reason.match(box.text);
        QVERIFY2(match.hasMatch(), qPrintable(box.text));
        QCOMPARE(match.captured(1), path);
        QVERIFY(f.opener.paths.isEmpty());
        QCOMPARE(f.statuses(),
                 (QStringList{QStringLiteral("Waiting for joining"), QStringLiteral("Error")}));
        QCOMPARE(f.commands.size(), 2);
        // Stricter than the other tests: hidden files and subfolders in the work folder count as
        // leftovers too.
        QCOMPARE(QDir(f.appDir.filePath(QStringLiteral("work")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!QFileInfo::exists(f.form->edtOutputFile()->text()));
        f.expectIdleLook();
    }

    void overwriteAnsweredNo() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        f.addClip(QStringLiteral("two.avi"), AviClip);
        const QString existing =
            f.appDir.writeFile(QStringLiteral("out/joined") + f.choices.outputExt, "keep me");
        // The No answer to "File Exists" must leave the job unstarted.
        f.prompter.answers = {false};
        f.form->tbtnStart()->click();
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("File Exists")});
        QCOMPARE(f.form->edtOutputFile()->text(), existing); // keeps the added extension
        // Focus goes back to the name field so another name can be typed.
        QCOMPARE(f.form->focusWidget(), f.form->edtOutputFile());
        QVERIFY(f.commands.isEmpty());
        // Entries keep the status they had when added.
        QCOMPARE(f.statuses(), QStringList(2, QStringLiteral("OK")));
        f.expectIdleLook();
    }

    void renameKeepsExistingFiles() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        f.addClip(QStringLiteral("two.avi"), AviClip);
        // Set after construction, replacing the Ask from the fixture.
        f.preferences.overwrite = OverwritePolicy::Rename;
        const QString ext = f.choices.outputExt;
        f.appDir.writeFile(QStringLiteral("out/joined") + ext, "first");
        // With joined and joined_1 taken, the job has to write joined_2.
        f.appDir.writeFile(QStringLiteral("out/joined_1") + ext, "second");
        QVERIFY(f.runToEnd());
        // The field still shows the name without the numbered suffix.
        QCOMPARE(f.form->edtOutputFile()->text(),
                 f.appDir.filePath(QStringLiteral("out/joined") + ext));
        // 5 and 6 are the byte lengths of "first" and "second", proving both old files stayed
        // untouched.
        QCOMPARE(QFileInfo(f.appDir.filePath(QStringLiteral("out/joined") + ext)).size(), 5);
        QCOMPARE(QFileInfo(f.appDir.filePath(QStringLiteral("out/joined_1") + ext)).size(), 6);
        QCOMPARE(ReadMediaFacts(f.appDir.filePath(QStringLiteral("out/joined_2") + ext)).format,
                 containerOf(ext));
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Complete")});
    }

    // Power-off first, then the window closes, without a message.
    void powerOffThenClose() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        f.addClip(QStringLiteral("two.avi"), AviClip);
        // Turning off replaces the completion message: no box is shown and nothing is opened.
        f.preferences.turnOff = true;
        QVERIFY(f.runToEnd());
        // Exactly one request, made before the window closes.
        QCOMPARE(f.powerOff.requests, 1);
        QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(f.opener.paths.isEmpty());
        QTRY_VERIFY(!f.form->isVisible());
    }

    // Closing the window during a job: it stays until the job has ended and
    // shown its message, then it closes.
    void closeDuringJob() {
        WindowFixture f;
        f.addClip(QStringLiteral("one.mpg"), MpgClip);
        f.addClip(QStringLiteral("two.avi"), AviClip);
        // Counts every closing announcement of the form.
        QSignalSpy closing(f.form.get(), &TMainForm::closing);
        QSignalSpy deferred(f.binding, &JobWindowBinding::closeDeferred);
        bool visibleAtMessage = false;
        f.prompter.onMessage = [&](const FakePrompter::Message&) {
            visibleAtMessage = f.form->isVisible();
        };
        QObject::connect(&f.binding->job(), &JoinJob::encoderStarted, f.form.get(), [&f] {
            // During the first command, the close is refused (close returns false) and deferred
            // until the job ends.
            if (f.commands.size() == 1)
                QTimer::singleShot(0, f.form.get(), [&f] { QVERIFY(!f.form->close()); });
        });
        QVERIFY(f.runToEnd());
        QCOMPARE(deferred.size(), 1);
        QCOMPARE(f.statuses(), QStringList(2, QStringLiteral("Complete")));
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Complete")});
        // The completion box appears while the window is still open.
        QVERIFY(visibleAtMessage);
        QTRY_VERIFY(!f.form->isVisible());
        QCOMPARE(closing.size(), 2); // announced at once, and again when really closed
    }
};

QTEST_MAIN(TestJoinWindow)
#include "test_joinWindow.moc"
