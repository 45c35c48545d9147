// A whole job with the real encoder never keeps the UI thread busy for long:
// every event it handles (a status line read, a run started, the output
// checked, the log written) is measured as the thread's own CPU time.

#include "tests/engine/jobFixtures.h"
#include "tests/support/eventCost.h"
#include "tests/support/testMedia.h"

#include <QSignalSpy>
#include <QTest>

class TestUiThreadCost final : public QObject {
    Q_OBJECT

private slots:
    void jobKeepsEveryEventShort() {
        Fixture f(true);
        f.useFixtureProfile();
        QDir().mkpath(f.app.filePath(QStringLiteral("in")));
        const QList<std::pair<QString, ClipSpec>> clips{
            {QStringLiteral("camera.mpg"), {320, 240, 25, 2.0, true, 48000, 2}},
            {QStringLiteral("phone.mp4"), {352, 288, 30, 2.0, true, 44100, 2}},
        };
        for (const auto& [name, spec] : clips) {
            const QString path = f.app.filePath(QStringLiteral("in/") + name);
            QString error;
            QVERIFY2(MakeClip(path, spec, &error), qPrintable(error));
            f.addEntry(path, ReadMediaFacts(path).durationMs / 1000.0);
        }

        auto* application = static_cast<EventCostApplication*>(QCoreApplication::instance());
        QSignalSpy ended(f.job.get(), &JoinJob::ended);
        application->resetCosts();
        f.start();
        QVERIFY(ended.wait(120000));
        QCOMPARE(f.shown(),
                 QStringList{QStringLiteral("Complete|The joining is completed successfully.")});

        // A frame at 60 Hz is 16 ms; this is CPU time, so a busy machine does
        // not add to it, but a slower processor may: three frames at most.
        qInfo("longest event: %.1f ms, %s, of %lld", application->longestEventMs(),
              qPrintable(application->longestEvent()), application->eventsMeasured());
        QVERIFY(application->eventsMeasured() > 10);
        QVERIFY2(application->longestEventMs() < 50, qPrintable(application->longestEvent()));
    }
};

int main(int argc, char** argv) {
    EventCostApplication application(argc, argv);
    TestUiThreadCost test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_uiThreadCost.moc"
