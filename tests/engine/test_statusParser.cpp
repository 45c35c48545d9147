/*
 * Tests the encoder status parser one piece at a time. StatusStep reads one chunk, updates a
 * candidate string it is handed by reference, and returns that candidate as a number when it
 * parses. ParseStatusNumber decides which texts count as numbers, with the same result whatever
 * the locale. CutIntoChunks splits raw output at zero bytes and into pieces of a bounded size.
 * StatusReader puts these together: it ignores the first chunks of each run, carries the candidate
 * from one run to the next, and empties it only when startPass is called.
 */
#include "core/engine/statusParser.h"

#include <QLocale>
#include <QTest>

#include <clocale>

// Registers std::optional<double> with Qt's meta-type system, so it can serve as a QTest data
// column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Gives an empty optional of the exact type, so that QCOMPARE compares two values of the same
// type; a bare std::nullopt has a type of its own.
std::optional<double> none() {
    return std::nullopt;
}

} // namespace

class TestStatusParser final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the candidate going in, the chunk, the candidate expected after, and the
    // position returned. The candidate becomes the text after the first "Pos:" up to the next 's'.
    // A chunk without "Pos:" keeps the candidate, and the result is that kept text parsed as a
    // number.
    void statusStep_data() {
        QTest::addColumn<QString>("candidateBefore");
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("candidateAfter");
        QTest::addColumn<std::optional<double>>("position");

        QTest::newRow("status line") << QString() << QByteArray("Pos:  12.3s    370f ( 4%)")
                                     << QStringLiteral("  12.3") << std::optional(12.3);
        QTest::newRow("first of two lines counts")
            << QString() << QByteArray("Pos:   1.0s   30f\rPos:   1.1s   33f\r")
            << QStringLiteral("   1.0") << std::optional(1.0);
        QTest::newRow("Pos: at the very end empties the candidate")
            << QStringLiteral(" 7.5") << QByteArray("noise Pos:") << QString() << none();
        QTest::newRow("digits without the s")
            << QStringLiteral(" 7.5") << QByteArray("Pos: 8.25") << QString() << none();
        QTest::newRow("no Pos: keeps the candidate")
            << QStringLiteral(" 7.5") << QByteArray("Video stream: 800 kbit/s")
            << QStringLiteral(" 7.5") << std::optional(7.5);
        QTest::newRow("no Pos: keeps an empty candidate")
            << QString() << QByteArray("frames") << QString() << none();
        QTest::newRow("case matters")
            << QString() << QByteArray("pos: 3.0s") << QString() << none();
        // The candidate " 1,5" is stored as it is, but no position comes back, because
        // ParseStatusNumber rejects a comma.
        QTest::newRow("comma is no decimal point")
            << QString() << QByteArray("Pos: 1,5s") << QStringLiteral(" 1,5") << none();
        // With no blank after the colon the candidate starts at the sign: -2.5E1 is -2.5 × 10,
        // which is -25.
        QTest::newRow("exponent") << QString() << QByteArray("Pos:-2.5E1s")
                                  << QStringLiteral("-2.5E1") << std::optional(-25.0);
        QTest::newRow("text after the s is ignored")
            << QString() << QByteArray("Pos:  4.0s 120f ( 3%) 29.97fps Trem: 0min")
            << QStringLiteral("  4.0") << std::optional(4.0);
        // The candidate stops at the first 's' of "status", leaving a single blank, and text made
        // only of blanks is not a number.
        QTest::newRow("s inside other text")
            << QString() << QByteArray("Pos: status") << QStringLiteral(" ") << none();
    }

    void statusStep() {
        QFETCH(QString, candidateBefore);
        QFETCH(QByteArray, chunk);
        QFETCH(QString, candidateAfter);
        QFETCH(std::optional<double>, position);
        // StatusStep works on this copy in place, so the test can check what it left in the
        // candidate afterwards.
        QString candidate = candidateBefore;
        QCOMPARE(StatusStep(chunk, candidate), position);
        QCOMPARE(candidate, candidateAfter);
    }

    // Accepted: blanks around the text, an optional sign, digits with the point before, after or
    // between them, and an exponent. Rejected: empty text, blanks only, a lone sign, a comma, a
    // blank inside the number, an exponent without digits, and trailing text.
    void numberForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("plain") << QStringLiteral("12.3") << std::optional(12.3);
        QTest::newRow("blanks around") << QStringLiteral("  12.3  ") << std::optional(12.3);
        QTest::newRow("whole") << QStringLiteral("42") << std::optional(42.0);
        QTest::newRow("point first") << QStringLiteral(".5") << std::optional(0.5);
        QTest::newRow("point last") << QStringLiteral("5.") << std::optional(5.0);
        QTest::newRow("signs") << QStringLiteral("-3") << std::optional(-3.0);
        QTest::newRow("plus") << QStringLiteral("+3.5") << std::optional(3.5);
        QTest::newRow("exponent") << QStringLiteral("1.5e+2") << std::optional(150.0);
        QTest::newRow("empty") << QString() << none();
        QTest::newRow("blanks only") << QStringLiteral("   ") << none();
        QTest::newRow("sign only") << QStringLiteral("-") << none();
        QTest::newRow("comma") << QStringLiteral("1,5") << none();
        QTest::newRow("blank inside") << QStringLiteral("1 5") << none();
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << none();
        QTest::newRow("trailing text") << QStringLiteral("12.3 f") << none();
        // A leading tab is not skipped the way leading spaces are.
        QTest::newRow("tab") << QStringLiteral("\t12") << none();
    }

    void numberForm() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        QCOMPARE(ParseStatusNumber(text), value);
    }

    // A user whose locale writes decimal commas still reads the encoder's points.
    void numberFormIgnoresLocale() {
        // Keeps the Qt default locale so it can be put back, and so later tests in this process do
        // not run under German.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A null argument only asks for the current C numeric locale. The name is copied because
        // the next setlocale call may overwrite the string it returns.
        const char* const numeric = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray savedNumeric(numeric ? numeric : "C");
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; then the Qt default alone
        // Under a German Qt default, and a German C locale where that locale exists, a point still
        // parses and a comma still does not.
        QCOMPARE(ParseStatusNumber(QStringLiteral("12.5")), std::optional(12.5));
        QCOMPARE(ParseStatusNumber(QStringLiteral("12,5")), none());
        // Both locales are restored in the reverse order they were changed.
        std::setlocale(LC_NUMERIC, savedNumeric.constData());
        QLocale::setDefault(before);
    }

    // Chunks hold at most 4095 bytes, so 10000 bytes come out as 4095 + 4095 + 1810. The first
    // zero byte ends the text: everything after it is dropped, even when it falls in a later
    // chunk. Empty input gives no chunks at all.
    void chunks_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("small") << QByteArray("Pos: 1.0s") << QList<int>{9};
        QTest::newRow("exactly one chunk") << QByteArray(4095, 'x') << QList<int>{4095};
        QTest::newRow("cut into three") << QByteArray(10000, 'x') << QList<int>{4095, 4095, 1810};
        // The length is given as 19 (9 + 1 + 9), because a plain literal would stop at the zero
        // byte.
        QTest::newRow("zero byte ends the text")
            << QByteArray("Pos: 1.0s\0Pos: 2.0s", 19) << QList<int>{9};
        QTest::newRow("zero byte in the second chunk")
            << QByteArray(4095, 'x') + QByteArray("ab\0cd", 5) << QList<int>{4095, 2};
        QTest::newRow("nothing") << QByteArray() << QList<int>{};
    }

    void chunks() {
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, sizes);
        const QList<QByteArray> chunks = CutIntoChunks(data);
        QList<int> got;
        for (const QByteArray& chunk : chunks) {
            // No chunk may carry a zero byte, even the last one before the cut.
            QVERIFY(!chunk.contains('\0'));
            got << int(chunk.size());
        }
        QCOMPARE(got, sizes);
    }

    // The first 20 chunks of a run are never examined; the candidate carries
    // from run to run within a pass and is emptied when a pass starts.
    void readerAcrossRuns() {
        StatusReader reader;
        reader.startPass();
        reader.startRun();
        // None of the first UnexaminedChunks chunks of a run is looked at. Even a status line
        // among them leaves the candidate empty.
        for (int i = 0; i < UnexaminedChunks; ++i) {
            const auto verdict = reader.takeChunk("Pos: 3.0s");
            QVERIFY(!verdict.examined);
        }
        QCOMPARE(reader.candidate(), QString()); // the early status lines were ignored
        // The first examined chunk has no "Pos:", so the candidate stays empty and no position
        // comes back.
        auto verdict = reader.takeChunk("no status here");
        QVERIFY(verdict.examined);
        QCOMPARE(verdict.position, none()); // the first entry's candidate is still empty
        // This chunk sets the candidate to "   7.5", and that text parses to 7.5.
        verdict = reader.takeChunk("Pos:   7.5s");
        QCOMPARE(verdict.position, std::optional(7.5));

        // A new run without a new pass keeps the candidate "   7.5". The "Pos: 99.0s" lines fall
        // in the unexamined window, so they cannot replace it.
        reader.startRun(); // the second entry
        for (int i = 0; i < UnexaminedChunks; ++i)
            QVERIFY(!reader.takeChunk("Pos: 99.0s").examined);
        verdict = reader.takeChunk("frames only");
        QVERIFY(verdict.examined);
        QCOMPARE(verdict.position, std::optional(7.5)); // the first entry's last position

        // startPass empties the candidate. So after the window, a chunk with no "Pos:" returns no
        // position even though 7.5 was seen before.
        reader.startPass(); // the join pass starts afresh
        reader.startRun();
        for (int i = 0; i < UnexaminedChunks; ++i)
            reader.takeChunk("x");
        QCOMPARE(reader.takeChunk("frames only").position, none());
    }

    // A short run never gets past the unexamined chunks.
    void shortRunPassesNothing() {
        StatusReader reader;
        reader.startPass();
        reader.startRun();
        // All five chunks fall inside the unexamined window, so a run this short gives no position
        // at all.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!reader.takeChunk("Pos: 1.0s").examined);
    }
};

QTEST_GUILESS_MAIN(TestStatusParser)
#include "test_statusParser.moc"
