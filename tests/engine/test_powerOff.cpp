/*
 * Starts a private dbus-daemon, runs the logind mock of python-dbusmock on it, and checks that
 * LogindPowerOff asks for a power-off, which the mock records in its log file. initTestCase skips
 * when dbus-daemon or the dbusmock module is missing, then starts the bus and reads its address;
 * the test starts the mock and waits for its name before calling powerOff; cleanupTestCase stops
 * both processes.
 */
#include "core/engine/powerOff.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// LogindPowerOff against a mock logind (python3-dbusmock's template) on a
// private bus of this test's own. The machine's system bus is never used:
// the connection is made to the private address only, and the mock is told
// that address for both of its bus kinds.
class TestPowerOff final : public QObject {
    Q_OBJECT

    QProcess m_bus;
    QProcess m_logind;
    QString m_address;
    QTemporaryDir m_dir;

    // Prefers /usr/bin/python3 and falls back to the first python3 on PATH.
    static QString python() {
        // dbusmock comes from Debian, so the system's interpreter is the one that has it.
        const QString system = QStringLiteral("/usr/bin/python3");
        return QFile::exists(system) ? system
                                     : QStandardPaths::findExecutable(QStringLiteral("python3"));
    }

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess probe;
        // Running "import dbusmock" tells whether the module exists; a timeout or a non-zero exit
        // skips the whole test case.
        probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            QSKIP("python3-dbusmock is not installed");

        // --nofork keeps the daemon a child of this QProcess so it can be stopped, and
        // --print-address=1 writes the bus address to its standard output.
        m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        // Polls up to 10 seconds for a full line of output, which holds the address.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.waitForReadyRead(100), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // A unix: prefix shows that a real address was read, not empty or stray output.
        QVERIFY(m_address.startsWith(QLatin1String("unix:")));
    }

    void cleanupTestCase() {
        // The mock is stopped before the bus it is connected to; a process that ignores terminate
        // for five seconds is killed.
        for (QProcess* process : {&m_logind, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void requestsPowerOffWithoutInteraction() {
        QVERIFY(m_dir.isValid());
        const QString log = m_dir.filePath(QStringLiteral("logind.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_logind.setProcessEnvironment(env);
        // The mock's error output goes to the test's output, so its complaints show in a failing
        // run.
        m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --session puts the mock on the session bus, which the environment above points at the
        // private address.
        m_logind.start(python(), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                  QStringLiteral("--session"), QStringLiteral("--template"),
                                  QStringLiteral("logind"), QStringLiteral("--logfile"), log});
        QVERIFY(m_logind.waitForStarted());

        QDBusConnection bus =
            QDBusConnection::connectToBus(m_address, QStringLiteral("corvane-test-private"));
        QVERIFY(bus.isConnected());
        // The mock needs time to start and claim org.freedesktop.login1; powerOff is called only
        // after that name appears, for at most 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")), 20000);

        LogindPowerOff powerOff(bus);
        powerOff.powerOff();

        auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The mock logs each call with its arguments; the test waits up to 10 seconds for PowerOff
        // with False, the call without interaction.
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains("PowerOff False"), 10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-private"));
    }
};

QTEST_GUILESS_MAIN(TestPowerOff)
#include "test_powerOff.moc"
