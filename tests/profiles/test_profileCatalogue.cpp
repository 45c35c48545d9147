/*
 * Checks the helpers that turn a profile folder into the list the user sees and back into file
 * paths. ListFilesWithExt lists the regular, visible files whose names end in an extension,
 * compared without regard to case, and sorts them without regard to case. ProfileCatalogue gives
 * those names with FileNameWithoutExt applied. ProfilePathFor maps a shown name back to its file.
 * The tests write files into a TestAppDir and compare results against hand-built lists.
 */
#include "core/profiles/profileCatalogue.h"

#include "tests/support/testAppDir.h"

#include <QDir>
#include <QTest>

class TestProfileCatalogue final : public QObject {
    Q_OBJECT

private slots:
    void listsOnlyVisibleRegularFilesInCaseInsensitiveOrder();
    void listsNothingForAMissingFolder();
    void fileNameWithoutExt_data();
    void fileNameWithoutExt();
    void catalogueDropsTheExtension();
    void chosenNameFindsItsFileAgain_data();
    void chosenNameFindsItsFileAgain();
};

// The folder holds decoys: an extension in the middle of a name, a hidden file, a name with no dot
// and a directory named like a profile. The first result list must contain only A.BPF, b.bpf,
// C.Bpf and x.y.bpf, and A before b before C shows that sorting ignores case.
void TestProfileCatalogue::listsOnlyVisibleRegularFilesInCaseInsensitiveOrder() {
    TestAppDir dir;
    QVERIFY(dir.isValid());
    dir.writeFile(QStringLiteral("Profiles/b.bpf"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/A.BPF"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/c.bpf.txt"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/.e.bpf"), "[Main]\n"); // hidden
    dir.writeFile(QStringLiteral("Profiles/x.y.bpf"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/noext"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/C.Bpf"), "[Main]\n");
    // This is a directory, not a file, so it must stay out of the list even though its name ends
    // in ".bpf".
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Profiles/d.bpf"))));

    const QStringList expected{QStringLiteral("A.BPF"), QStringLiteral("b.bpf"),
                               QStringLiteral("C.Bpf"), QStringLiteral("x.y.bpf")};
    QCOMPARE(ListFilesWithExt(dir.filePath(QStringLiteral("Profiles/")), QStringLiteral(".bpf")),
             expected);
    // The extension asked for is compared without regard to case too.
    QCOMPARE(ListFilesWithExt(dir.filePath(QStringLiteral("Profiles/")), QStringLiteral(".BPF")),
             expected);
    // Asking for ".txt" picks out only c.bpf.txt, so matching looks at the end of the name and not
    // at its first dot.
    QCOMPARE(ListFilesWithExt(dir.filePath(QStringLiteral("Profiles/")), QStringLiteral(".txt")),
             QStringList{QStringLiteral("c.bpf.txt")});
}

// Nothing is written under Profiles/, so every helper meets the missing folder and must give an
// empty result rather than fail.
void TestProfileCatalogue::listsNothingForAMissingFolder() {
    TestAppDir dir;
    QVERIFY(ListFilesWithExt(dir.filePath(QStringLiteral("Profiles/")), QStringLiteral(".bpf"))
                .isEmpty());
    QVERIFY(ProfileCatalogue(dir.filePath(QStringLiteral("Profiles/"))).isEmpty());
    // An empty selection names no file at all.
    QVERIFY(ProfilePathFor(dir.filePath(QStringLiteral("Profiles/")), QString()).isEmpty());
}

void TestProfileCatalogue::fileNameWithoutExt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one dot") << "a.bpf"
                             << "a";
    QTest::newRow("two dots") << "x.y.bpf"
                              << "x.y";
    QTest::newRow("no dot stays whole") << "movie"
                                        << "movie";
    // Only a dot in the last path part counts: the dot in "clips.old" belongs to a folder, so this
    // path comes back whole.
    QTest::newRow("dot only in a folder") << "/tmp/clips.old/movie"
                                          << "/tmp/clips.old/movie";
    QTest::newRow("path with extension") << "/tmp/clips.old/movie.avi"
                                         << "/tmp/clips.old/movie";
    // A trailing dot leaves an empty extension, which is dropped together with the dot. A leading
    // dot makes the whole name an extension, leaving "".
    QTest::newRow("trailing dot") << "movie."
                                  << "movie";
    QTest::newRow("dot first") << ".bpf"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestProfileCatalogue::fileNameWithoutExt() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(FileNameWithoutExt(name), expected);
}

void TestProfileCatalogue::catalogueDropsTheExtension() {
    TestAppDir dir;
    dir.writeFile(QStringLiteral("Profiles/b.bpf"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/A.BPF"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/x.y.bpf"), "[Main]\n");
    dir.writeFile(QStringLiteral("Profiles/c.bpf.txt"), "[Main]\n");
    // The folder is given without a trailing slash, unlike in the other tests, and the catalogue
    // must still resolve. "x.y" keeps its inner dot because only the last dot is dropped.
    QCOMPARE(ProfileCatalogue(dir.filePath(QStringLiteral("Profiles"))),
             (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("x.y")}));
}

void TestProfileCatalogue::chosenNameFindsItsFileAgain_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("file"); // empty: the rebuilt path, which names no file
    QTest::newRow("lower-case extension") << "b"
                                          << "b.bpf";
    QTest::newRow("upper-case extension") << "A"
                                          << "A.BPF";
    QTest::newRow("mixed-case extension") << "Mixed"
                                          << "Mixed.Bpf";
    QTest::newRow("two dots") << "x.y"
                              << "x.y.bpf";
    // "a" matches no file by itself: A.BPF is not taken for it, because the name part is compared
    // with case and only the extension ignores case.
    QTest::newRow("name differs in case") << "a"
                                          << "";
    QTest::newRow("not listed") << "gone"
                                << "";
}

void TestProfileCatalogue::chosenNameFindsItsFileAgain() {
    QFETCH(QString, shown);
    QFETCH(QString, file);
    TestAppDir dir;
    for (const char* name : {"b.bpf", "A.BPF", "Mixed.Bpf", "x.y.bpf"})
        dir.writeFile(QStringLiteral("Profiles/") + QLatin1String(name), "[Main]\n");
    const QString folder = dir.filePath(QStringLiteral("Profiles/"));
    // When a listed file matches, the expected path uses the file's real spelling. Otherwise it is
    // the shown name plus ".bpf". For example, "A" gives folder + "A.BPF" and "gone" gives folder
    // + "gone.bpf".
    const QString expected = folder + (file.isEmpty() ? shown + QStringLiteral(".bpf") : file);
    QCOMPARE(ProfilePathFor(folder, shown), expected);
}

QTEST_GUILESS_MAIN(TestProfileCatalogue)
#include "test_profileCatalogue.moc"
