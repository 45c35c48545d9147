/*
 * Tests the preferences layer over the settings file: reading and writing [Main] through
 * ReadPreferences, WritePreferences, ReadMainPreferences and WriteMainPreferences, loading
 * [Default] through ReadDefaultPreferences, and ApplyOverwriteFlags, which turns the Ask,
 * Overwrite and Rename flags into one OverwritePolicy. Each test writes raw bytes into a
 * TestAppDir folder, calls a function with the folder's info(), and then checks either the
 * returned fields or the exact bytes on disk. Writes report errors through a FakePrompter. The
 * failure test locks folders with ReadOnlyFolder and points XDG_CONFIG_HOME at a scratch folder,
 * so the fallback location stays under test control.
 */
#include "core/shell/preferencesFile.h"
#include "tests/shell/readOnlyFolder.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/testAppDir.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

// Registers OverwritePolicy with the meta-type system so it can serve as a column type in the
// data-driven tests.
Q_DECLARE_METATYPE(OverwritePolicy)

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString PrefsName = QStringLiteral("Preferences.ini");

} // namespace

class TestPreferencesFile final : public QObject {
    Q_OBJECT
private slots:
    void firstRunWithoutFile() {
        TestAppDir dir;
        const Preferences values = ReadPreferences(dir.info());
        QCOMPARE(values.outputFile, QString());
        // With no file, the temp folder falls back to temp/ under the application folder.
        QCOMPARE(values.tempDir, dir.path() + QStringLiteral("temp/"));
        QVERIFY(values.openDir);
        QVERIFY(!values.exitProgram);
        QVERIFY(!values.turnOff);
        QCOMPARE(values.overwrite, OverwritePolicy::Ask);
        const MainPreferences main = ReadMainPreferences(dir.info());
        // Profile defaults to 0, the first entry, which differs from the -1 stored for no
        // selection.
        QCOMPARE(main.profile, 0);
        QCOMPARE(main.outputFile, QString());
        // None of these reads creates the file.
        QVERIFY(!QFile::exists(dir.filePath(PrefsName)));
    }

    // "Auto Exit" falls back to clear, "Auto Open Dir" to checked.
    void flagForms_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<bool>("openDir");
        QTest::newRow("word true is no number") << QByteArray("true") << false << true;
        QTest::newRow("word yes is no number") << QByteArray("yes") << false << true;
        // Flags go through the hex-aware number parser, so 0x1 and $1 count as set, while words
        // such as true do not parse and take the flag's fallback.
        QTest::newRow("0x1") << QByteArray("0x1") << true << true;
        QTest::newRow("$1") << QByteArray("$1") << true << true;
        QTest::newRow("2 is non-zero") << QByteArray("2") << true << true;
        QTest::newRow("-1 is non-zero") << QByteArray("-1") << true << true;
        QTest::newRow("empty") << QByteArray("") << false << true;
        // Only a value that parses to zero clears Auto Open Dir; anything that does not parse
        // keeps its fallback of checked.
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("$0") << QByteArray("$0") << false << false;
    }
    void flagForms() {
        QFETCH(QByteArray, text);
        QFETCH(bool, exitProgram);
        QFETCH(bool, openDir);
        TestAppDir dir;
        dir.writeFile(PrefsName, "[Main]\nAuto Exit=" + text + "\nAuto Open Dir=" + text + "\n");
        const Preferences values = ReadPreferences(dir.info());
        QCOMPARE(values.exitProgram, exitProgram);
        QCOMPARE(values.openDir, openDir);
    }

    void overwriteRule_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<OverwritePolicy>("expected");
        // The flags apply in the order Ask, Overwrite, Rename, and each true flag replaces the
        // choice so far, so the last true one wins.
        QTest::newRow("ask and overwrite: the later wins")
            << QByteArray("Ask=1\nOverwrite=1\nRename=0\n") << OverwritePolicy::Overwrite;
        QTest::newRow("all zero: none selected")
            << QByteArray("Ask=0\nOverwrite=0\nRename=0\n") << OverwritePolicy::None;
        QTest::newRow("ask and rename")
            << QByteArray("Ask=1\nOverwrite=0\nRename=1\n") << OverwritePolicy::Rename;
        QTest::newRow("all three")
            << QByteArray("Ask=1\nOverwrite=1\nRename=1\n") << OverwritePolicy::Rename;
        QTest::newRow("ask only") << QByteArray("Ask=1\nOverwrite=0\nRename=0\n")
                                  << OverwritePolicy::Ask;
        QTest::newRow("keys absent: ask") << QByteArray() << OverwritePolicy::Ask;
        QTest::newRow("only Overwrite=1, Ask by default")
            << QByteArray("Overwrite=1\n") << OverwritePolicy::Overwrite;
        // A missing Overwrite or Rename reads as false, so Ask=0 on its own leaves no choice at
        // all.
        QTest::newRow("only Ask=0") << QByteArray("Ask=0\n") << OverwritePolicy::None;
    }
    void overwriteRule() {
        QFETCH(QByteArray, keys);
        QFETCH(OverwritePolicy, expected);
        TestAppDir dir;
        dir.writeFile(PrefsName, "[Main]\n" + keys);
        QCOMPARE(ReadPreferences(dir.info()).overwrite, expected);
        // [Default] follows the same rule.
        dir.writeFile(PrefsName, "[Default]\n" + keys);
        // An empty Preferences serves as the current values; only the overwrite field is compared.
        QCOMPARE(ReadDefaultPreferences(dir.info(), Preferences{}).overwrite, expected);
    }

    // Flags applied to a group that already shows a choice: a false flag only
    // clears its own button, so a choice survives unless a true flag replaces it.
    void overwriteFlagsOverAChoice_data() {
        QTest::addColumn<OverwritePolicy>("current");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<OverwritePolicy>("expected");
        // Rename's own false flag clears it, which leaves None.
        QTest::newRow("all false clears")
            << OverwritePolicy::Rename << false << false << false << OverwritePolicy::None;
        // Ask=true replaces Rename; the false Rename flag then finds Ask selected and leaves it
        // alone.
        QTest::newRow("restore ask")
            << OverwritePolicy::Rename << true << false << false << OverwritePolicy::Ask;
        QTest::newRow("restore none from none")
            << OverwritePolicy::None << false << false << false << OverwritePolicy::None;
    }
    void overwriteFlagsOverAChoice() {
        QFETCH(OverwritePolicy, current);
        QFETCH(bool, ask);
        QFETCH(bool, overwrite);
        QFETCH(bool, rename);
        QFETCH(OverwritePolicy, expected);
        QCOMPARE(ApplyOverwriteFlags(current, {ask, overwrite, rename}), expected);
    }

    void storesAllEightKeysAroundForeignLines() {
        TestAppDir dir;
        // The comment, the foreign section and the unknown key must all survive, and the CRLF
        // endings must carry over to the new lines.
        const QByteArray before = "; kept comment\r\n"
                                  "[Tools]\r\n"
                                  "Player=mpv\r\n"
                                  "\r\n"
                                  "[Main]\r\n"
                                  "Version=1.5\r\n"
                                  "Mine=unknown key\r\n"
                                  "Temp Dir=/old/tmp/\r\n"
                                  "\r\n"
                                  "[Default]\r\n"
                                  "Ask=1\r\n";
        dir.writeFile(PrefsName, before);
        Preferences values;
        values.outputFile = QStringLiteral("/home/me/joined clip.avi");
        values.tempDir = QString(); // stored as empty, not checked
        values.openDir = false;
        values.exitProgram = true;
        values.turnOff = false;
        // Stored as three flags, Ask=0, Overwrite=0 and Rename=1, not as a single policy key.
        values.overwrite = OverwritePolicy::Rename;
        FakePrompter prompter;
        // The expected bytes show that Temp Dir is rewritten in place, each missing key is
        // appended after it in writing order, and the second call then replaces Output File and
        // appends Profile last.
        QVERIFY(WritePreferences(dir.info(), values, prompter));
        QVERIFY(WriteMainPreferences(dir.info(), {-1, QStringLiteral("/x.mp4")}, prompter));
        QVERIFY(prompter.messages.isEmpty());
        QCOMPARE(contentOf(dir.filePath(PrefsName)), QByteArray("; kept comment\r\n"
                                                                "[Tools]\r\n"
                                                                "Player=mpv\r\n"
                                                                "\r\n"
                                                                "[Main]\r\n"
                                                                "Version=1.5\r\n"
                                                                "Mine=unknown key\r\n"
                                                                "Temp Dir=\r\n"
                                                                "Output File=/x.mp4\r\n"
                                                                "Auto Open Dir=0\r\n"
                                                                "Auto Exit=1\r\n"
                                                                "Auto Turn Off=0\r\n"
                                                                "Ask=0\r\n"
                                                                "Overwrite=0\r\n"
                                                                "Rename=1\r\n"
                                                                "Profile=-1\r\n"
                                                                "\r\n"
                                                                "[Default]\r\n"
                                                                "Ask=1\r\n"));
        const Preferences back = ReadPreferences(dir.info());
        QCOMPARE(back.tempDir, QString());
        QCOMPARE(back.overwrite, OverwritePolicy::Rename);
        // A Profile stored as -1 reads back as -1, not as the default 0.
        QCOMPARE(ReadMainPreferences(dir.info()).profile, -1);
    }

    void firstStoreCreatesMainInOrder() {
        TestAppDir dir;
        FakePrompter prompter;
        // Storing what a first read returns creates [Main] with the eight keys of WritePreferences
        // in a fixed order, starting with Output File.
        QVERIFY(WritePreferences(dir.info(), ReadPreferences(dir.info()), prompter));
        QCOMPARE(contentOf(dir.filePath(PrefsName)),
                 QByteArray("[Main]\nOutput File=\nTemp Dir=" + dir.path().toUtf8() +
                            "temp/\nAuto Open Dir=1\nAuto Exit=0\nAuto Turn Off=0\nAsk=1\n"
                            "Overwrite=0\nRename=0\n"));
    }

    void defaultsLoad_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<bool>("openDir");
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<OverwritePolicy>("overwrite");
        // Without [Default] every flag reads as clear, unlike the [Main] fallbacks, and the policy
        // is Ask; values in [Main] are not used.
        QTest::newRow("no [Default]: all clear, ask")
            << QByteArray("[Main]\nOutput File=/a.avi\nAuto Open Dir=1\nAuto Exit=1\nRename=1\n")
            << "" << false << false << false << OverwritePolicy::Ask;
        // An empty array means no file is written at all.
        QTest::newRow("no file") << QByteArray() << "" << false << false << false
                                 << OverwritePolicy::Ask;
        // Auto Turn Off=$1 shows that [Default] flags take hex as well, and Ask then Overwrite
        // resolve to Overwrite.
        QTest::newRow("shipped defaults")
            << QByteArray("[Default]\nOutput File=/v/out.avi\nAuto Open Dir=1\nAuto Turn Off=$1\n"
                          "Ask=1\nOverwrite=1\n")
            << "/v/out.avi" << true << false << true << OverwritePolicy::Overwrite;
    }
    void defaultsLoad() {
        QFETCH(QByteArray, content);
        QFETCH(QString, outputFile);
        QFETCH(bool, openDir);
        QFETCH(bool, exitProgram);
        QFETCH(bool, turnOff);
        QFETCH(OverwritePolicy, overwrite);
        TestAppDir dir;
        if (!content.isEmpty())
            dir.writeFile(PrefsName, content);
        Preferences current;
        current.outputFile = QStringLiteral("/edited.avi");
        current.tempDir = QStringLiteral("/my/temp/");
        current.exitProgram = true;
        current.turnOff = true;
        current.overwrite = OverwritePolicy::Rename;
        const Preferences loaded = ReadDefaultPreferences(dir.info(), current);
        QCOMPARE(loaded.outputFile, outputFile);
        // tempDir is never taken from [Default]; the current value passes through unchanged.
        QCOMPARE(loaded.tempDir, QStringLiteral("/my/temp/"));
        QCOMPARE(loaded.openDir, openDir);
        QCOMPARE(loaded.exitProgram, exitProgram);
        QCOMPARE(loaded.turnOff, turnOff);
        QCOMPARE(loaded.overwrite, overwrite);
        // Loading defaults only reads, so the file keeps its bytes or stays missing.
        QCOMPARE(contentOf(dir.filePath(PrefsName)), content.isEmpty() ? "<missing>" : content);
    }

    // The first key that fails ends the store with one error box naming the file.
    void failedStoreIsReportedOnce_data() {
        QTest::addColumn<bool>("mainWindowStore");
        QTest::newRow("settings dialog") << false;
        QTest::newRow("main window") << true;
    }
    // A read-only application folder sends the preferences to the user's
    // configuration folder; when that cannot be written either, the store fails.
    void failedStoreIsReportedOnce() {
        QFETCH(bool, mainWindowStore);
        TestAppDir dir;
        TestAppDir config;
        const QByteArray original("[Main]\nAsk=1\n");
        dir.writeFile(PrefsName, original);
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        // The guard puts the old value back when the test leaves, including after a failed check.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", savedConfigHome); });
        const ReadOnlyFolder readOnly(dir.path());
        // Both the application folder and the fallback must be locked for the store to fail.
        const ReadOnlyFolder readOnlyConfig(config.path());
        if (!readOnly.isEffective() || !readOnlyConfig.isEffective())
            QSKIP("this file system lets the test user write into a read-only folder");
        FakePrompter prompter;
        const ProgramInfo info = dir.info();
        const bool stored =
            mainWindowStore ? WriteMainPreferences(info, {2, QStringLiteral("/o.avi")}, prompter)
                            : WritePreferences(info, Preferences{}, prompter);
        QVERIFY(!stored);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].kind, FakePrompter::Kind::Error);
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("Corvane"));
        // The error names the file in the fallback folder under XDG_CONFIG_HOME, since that is the
        // last place tried.
        QCOMPARE(prompter.messages[0].text, QStringLiteral("Unable to write to ") + config.path() +
                                                QStringLiteral("Corvane/Preferences.ini"));
        // The copy in the application folder keeps its original bytes.
        QCOMPARE(contentOf(dir.filePath(PrefsName)), original);
    }

    void profilePositionForms_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("profile");
        QTest::newRow("decimal") << QByteArray("2") << 2;
        QTest::newRow("none selected") << QByteArray("-1") << -1;
        // Profile uses the hex-aware parser, so $A gives 10, and text that does not parse gives 0.
        QTest::newRow("hex") << QByteArray("$A") << 10;
        QTest::newRow("not a number") << QByteArray("second") << 0;
    }
    void profilePositionForms() {
        QFETCH(QByteArray, text);
        QFETCH(int, profile);
        TestAppDir dir;
        // Section and key names written in a different case are still found.
        dir.writeFile(PrefsName, "[MAIN]\nprofile=" + text + "\noutput file=/v/a b.avi\n");
        const MainPreferences main = ReadMainPreferences(dir.info());
        QCOMPARE(main.profile, profile);
        QCOMPARE(main.outputFile, QStringLiteral("/v/a b.avi"));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesFile)
#include "test_preferencesFile.moc"
