/*
 * Runs the real job window and encoder against a private dbus-daemon, on which a fake notification
 * server stands in for the desktop, to check JobDesktopFeedback. One connection speaks for the
 * program and a second serves the fake desktop on the same bus. The tests check three things: a
 * notification comes only when the window is inactive, the launcher entry follows the total bar,
 * and a missing server or bus adds no delay between a job's known outcome and its end.
 */
#include "gui/desktop/jobDesktopFeedback.h"
#include "tests/app/jobWindowFixture.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// Stands in for the desktop: takes notifications as a notification server
// does, but never answers them, as a hung server would not, and listens to
// the launcher's progress.
class FakeDesktop final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Keeps only the Notify arguments that the checks compare; the replace id, actions, hints and
    // timeout are dropped.
    struct Notification {
        QString appName;
        QString icon;
        QString summary;
        QString body;
    };
    // Entries are appended in arrival order; launcherUpdates and launcherUris grow together, so
    // equal indexes belong to the same signal.
    QList<Notification> notifications;
    QList<QVariantMap> launcherUpdates;
    QStringList launcherUris;

    // Takes the well-known notification name, exports Notify at the standard object path, and
    // listens to LauncherEntry Update from any sender and path. The && chain stops at the first
    // failing step and returns false.
    bool attach(QDBusConnection bus) {
        return bus.registerService(QStringLiteral("org.freedesktop.Notifications")) &&
               bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.connect(
                   QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                   QStringLiteral("Update"), this, SLOT(launcherUpdate(QString, QVariantMap)));
    }

public slots:
    // The trailing QDBusMessage parameter gives QtDBus a handle on the incoming call. The unnamed
    // parameters are the replace id, actions, hints and expiry timeout of the freedesktop Notify
    // signature.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int,
                const QDBusMessage& message) {
        // With a delayed reply the returned 0 is never sent, so the caller's call stays pending
        // for as long as it waits.
        message.setDelayedReply(true); // and never replied to
        notifications.append({appName, icon, summary, body});
        return 0;
    }
    void launcherUpdate(const QString& uri, const QVariantMap& properties) {
        launcherUris << uri;
        launcherUpdates << properties;
    }
};

// A private session bus for the test, so nothing reaches the real desktop.
class PrivateBus final {
public:
    // --nofork keeps the daemon a child that the QProcess can kill, and --print-address=1 writes
    // the bus address to its stdout. Lines are read until one is not empty, or until 20 seconds
    // pass with no output. If the daemon cannot start, the address stays empty, and initTestCase
    // fails on that.
    PrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(20000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Killed and waited for so that the daemon does not outlive the test run.
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The window and its job with the shipped AVI profile and two clips in the
// list; the output folder is not opened afterwards.
struct JobWindow : JobWindowFixture {
    JobWindow() {
        appDir.installShippedProfiles();
        preferences.openDir = false;
        chooseProfile(QStringLiteral("AVI - MPEG-4 and MP3"));
        for (const char* name : {"one.avi", "two.avi"})
            addClip(QLatin1String(name), ClipSpec{176, 144, 15, 1.0, true, 22050, 1});
        // The name is given without an extension; the checks later expect out/joined.avi.
        form->edtOutputFile()->setText(appDir.filePath(QStringLiteral("out/joined")));
        form->show();
    }

    // Another window takes the focus, as when the user works elsewhere.
    void lookAway(QWidget& elsewhere) {
        elsewhere.show();
        elsewhere.activateWindow();
        // Activation happens asynchronously, so this polls until the window has lost the focus.
        QTRY_VERIFY(!form->isActiveWindow());
    }
};

const QString DesktopFile = QStringLiteral("org.example.corvane.Corvane.desktop");

} // namespace

class TestDesktopFeedback final : public QObject {
    Q_OBJECT
private slots:
    // The two connections get different names so that the program side and the fake desktop are
    // separate peers on the one private bus.
    void initTestCase() {
        if (!QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable())
            QSKIP("the encoder is not built into the application folder");
        QVERIFY2(!m_bus.address().isEmpty(), "dbus-daemon gave no address");
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("corvane"));
        m_server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("desktop"));
        QVERIFY(m_client.isConnected() && m_server.isConnected());
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("corvane"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    // Body splits the output path into its file name and its folder.
    void texts() {
        QCOMPARE(JobDesktopFeedback::Summary(JoinJob::Ending::Completed),
                 QStringLiteral("Joining completed"));
        QCOMPARE(JobDesktopFeedback::Summary(JoinJob::Ending::Cancelled),
                 QStringLiteral("Joining cancelled"));
        QCOMPARE(JobDesktopFeedback::Summary(JoinJob::Ending::Failed),
                 QStringLiteral("Joining failed"));
        QCOMPARE(JobDesktopFeedback::Body(QStringLiteral("/home/ann/Videos/holiday.avi")),
                 QStringLiteral("holiday.avi in /home/ann/Videos"));
    }

    // The desktop hears how the job ended when nobody looks at the window,
    // naming the output; the launcher follows the total bar meanwhile.
    void notifiesTheOutcome_data() {
        QTest::addColumn<bool>("lookingAway");
        QTest::addColumn<bool>("inputGone");
        QTest::addColumn<QString>("summary");
        QTest::newRow("completed, window inactive") << true << false << "Joining completed";
        QTest::newRow("failed, window inactive") << true << true << "Joining failed";
        QTest::newRow("completed, window active") << false << false << QString();
    }
    // Each data row attaches a fresh FakeDesktop to the shared server connection.
    void notifiesTheOutcome() {
        QFETCH(bool, lookingAway);
        QFETCH(bool, inputGone);
        QFETCH(QString, summary);
        FakeDesktop desktop;
        QVERIFY(desktop.attach(m_server));
        // Frees the path and name again, so that the next data row can register them on m_server.
        const auto detach = qScopeGuard([this] {
            m_server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            m_server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        });
        JobWindow w;
        // Parented to the window, so it is deleted with it; the lambda reads the output box when
        // the job ends.
        new JobDesktopFeedback(
            w.binding->job(), *w.form, DesktopSignals(m_client, DesktopFile),
            [&w] { return w.form->edtOutputFile()->text(); }, w.form.get());
        QWidget elsewhere;
        if (lookingAway)
            w.lookAway(elsewhere);
        else {
            w.form->activateWindow();
            QTRY_VERIFY(w.form->isActiveWindow());
        }
        // With the second input gone, the job fails, which the row expects as "Joining failed".
        if (inputGone)
            QFile::remove(w.appDir.filePath(QStringLiteral("in/two.avi")));
        QVERIFY(w.runToEnd());

        const QString output = w.appDir.filePath(QStringLiteral("out/joined.avi"));
        if (summary.isEmpty()) {
            // Whatever was sent has arrived once a later message has.
            QDBusMessage ping = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
            QVERIFY(m_client.call(ping).type() == QDBusMessage::ReplyMessage);
            // The extra wait gives the fake desktop's connection time to dispatch anything that
            // the bus has already routed to it.
            QTest::qWait(200);
            QCOMPARE(desktop.notifications.size(), 0);
        } else {
            // Notify is sent after the job ends, so the check polls for up to 20 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(desktop.notifications.size(), 1, 20000);
            const FakeDesktop::Notification& n = desktop.notifications.first();
            QCOMPARE(n.summary, summary);
            QCOMPARE(n.body, QStringLiteral("joined.avi in ") + QFileInfo(output).path());
            QCOMPARE(n.icon, QStringLiteral("org.example.corvane.Corvane"));
        }
        // The failed row stops here, since its launcher updates are not checked.
        if (inputGone)
            return;
        // The launcher showed the bar moving and hid it at the end.
        QTRY_VERIFY_WITH_TIMEOUT(
            !desktop.launcherUpdates.isEmpty() &&
                !desktop.launcherUpdates.last().value(QStringLiteral("progress-visible")).toBool(),
            20000);
        QCOMPARE(desktop.launcherUris.first(), QStringLiteral("application://") + DesktopFile);
        // Only updates with the progress bar visible carry a progress value to compare.
        QList<double> shown;
        for (const QVariantMap& update : desktop.launcherUpdates)
            if (update.value(QStringLiteral("progress-visible")).toBool())
                shown << update.value(QStringLiteral("progress")).toDouble();
        QVERIFY(!shown.isEmpty());
        // Progress may stand still between updates but never goes back.
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        QVERIFY(shown.first() >= 0 && shown.last() <= 1);
        // The last shown value reaching half shows that the bar really moved.
        QVERIFY2(shown.last() >= 0.5, qPrintable(QString::number(shown.last())));
    }

    // Nobody to tell, or no bus at all: the job ends the moment its outcome is
    // known, as it does without the desktop.
    void jobEndsAtOnceWithoutADesktop_data() {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("bus without a notification server") << true;
        QTest::newRow("no session bus") << false;
    }
    void jobEndsAtOnceWithoutADesktop() {
        QFETCH(bool, withBus);
        JobWindow w;
        // No bus listens at this socket path, so this connection never connects.
        const QDBusConnection nowhere = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + w.appDir.filePath(QStringLiteral("no-bus")),
            QStringLiteral("nowhere"));
        new JobDesktopFeedback(
            w.binding->job(), *w.form, DesktopSignals(withBus ? m_client : nowhere, DesktopFile),
            [&w] { return w.form->edtOutputFile()->text(); }, w.form.get());
        QWidget elsewhere;
        w.lookAway(elsewhere);
        QElapsedTimer sinceOutcome;
        // The timer starts at the known outcome, and the lambda on ended reads it, so outcomeToEnd
        // measures only the gap between the two signals.
        connect(&w.binding->job(), &JoinJob::outcomeKnown, this, [&] { sinceOutcome.start(); });
        qint64 outcomeToEnd = -1;
        connect(&w.binding->job(), &JoinJob::ended, this,
                [&] { outcomeToEnd = sinceOutcome.elapsed(); });
        QVERIFY(w.runToEnd());
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
        QCOMPARE(w.prompter.texts(),
                 QStringList{QStringLiteral("The joining is completed successfully.")});
        // The message box is answered at once here, so only a wait for the
        // desktop could come between; a blocking call would wait 25 seconds.
        QVERIFY2(outcomeToEnd >= 0 && outcomeToEnd < 5000,
                 qPrintable(QString::number(outcomeToEnd)));
    }

private:
    // Declared before the connections, so the daemon is started before them and stopped after they
    // are gone.
    PrivateBus m_bus;
    // Placeholders named "unset"; initTestCase replaces both with connections to the private bus.
    QDBusConnection m_client{QStringLiteral("unset")};
    QDBusConnection m_server{QStringLiteral("unset")};
};

QTEST_MAIN(TestDesktopFeedback)
#include "test_desktopFeedback.moc"
