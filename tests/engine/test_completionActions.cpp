/*
 * Checks RunCompletionActions, which acts on the turn-off, exit and open-folder preferences after
 * a finished join and reports through a callback whether the program closes. The prompter, opener
 * and power-off are fakes that record what they were asked for. Each data row sets the three flags
 * and an output path, then lists the expected closing, number of power-off requests, information
 * messages and opened folders. The prompter's message hook checks the order of steps: it asserts
 * that no folder has been opened while a message is shown.
 */
#include "core/engine/completionActions.h"
#include "core/shell/preferences.h"
#include "tests/engine/jobFixtures.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/recordingOpener.h"

#include <QTest>
#include <optional>

class TestCompletionActions final : public QObject {
    Q_OBJECT

private slots:
    void actions_data() {
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<bool>("openDir");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("powerOffs");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");

        // The one success message, in the "caption|text" form the test builds from each recorded
        // message.
        const QStringList success{
            QStringLiteral("Complete|The joining is completed successfully.")};
        // With every flag set, the only effects are one power-off request and closing: no message
        // and no opened folder.
        QTest::newRow("turn off and exit: off, no message")
            << true << true << true << "/v/a.mpg" << true << 1 << QStringList() << QStringList();
        // Exit alone also leaves out the message and the folder, although openDir is set.
        QTest::newRow("exit with open folder: no message, nothing opened")
            << false << true << true << "/v/a.mpg" << true << 0 << QStringList() << QStringList();
        // The opened path is the output's folder: "/home/u/Videos/all.avi" gives "/home/u/Videos".
        QTest::newRow("open folder only")
            << false << false << true << "/home/u/Videos/all.avi" << false << 0 << success
            << QStringList{QStringLiteral("/home/u/Videos")};
        QTest::newRow("no flag: the message only")
            << false << false << false << "/v/a.mpg" << false << 0 << success << QStringList();
        // Edge case: the folder of "/a.mpg" is "/" itself, not an empty string.
        QTest::newRow("output in the root opens the root")
            << false << false << true << "/a.mpg" << false << 0 << success
            << QStringList{QStringLiteral("/")};
    }

    void actions() {
        QFETCH(bool, turnOff);
        QFETCH(bool, exitProgram);
        QFETCH(bool, openDir);
        QFETCH(QString, output);
        QFETCH(bool, closes);
        QFETCH(int, powerOffs);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);

        Preferences preferences;
        preferences.turnOff = turnOff;
        preferences.exitProgram = exitProgram;
        preferences.openDir = openDir;
        FakePrompter prompter;
        RecordingOpener opener;
        FakePowerOff powerOff;
        prompter.onMessage = [&](const FakePrompter::Message&) {
            // The folder opens only after the message is dismissed.
            QVERIFY(opener.paths.isEmpty());
        };
        // Empty until the callback runs, so a callback that never fires fails the has_value check.
        std::optional<CompletionResult> result;
        RunCompletionActions(preferences, output, prompter, opener, powerOff,
                             [&](CompletionResult r) { result = r; });
        // The check comes straight after the call, so with these fakes the callback must have run
        // before RunCompletionActions returned.
        QVERIFY(result.has_value());
        // Only ProgramCloses counts as closing; any other result compares as false.
        QCOMPARE(*result == CompletionResult::ProgramCloses, closes);
        QCOMPARE(powerOff.requests, powerOffs);
        QStringList shown;
        for (const auto& m : prompter.messages) {
            // Every message must be of the Information kind; the int casts let QCOMPARE print the
            // enum.
            QCOMPARE(int(m.kind), int(FakePrompter::Kind::Information));
            shown << m.caption + QLatin1Char('|') + m.text;
        }
        QCOMPARE(shown, messages);
        QCOMPARE(opener.paths, opened);
    }
};

QTEST_GUILESS_MAIN(TestCompletionActions)
#include "test_completionActions.moc"
