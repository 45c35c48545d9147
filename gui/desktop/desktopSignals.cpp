#include "gui/desktop/desktopSignals.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

DesktopSignals::DesktopSignals(QDBusConnection bus, QString desktopFileName)
    : m_bus(std::move(bus)), m_desktopFileName(std::move(desktopFileName)) {}

void DesktopSignals::notify(const QString& summary, const QString& body) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop entry hint lets the notification server show the program's
    // icon and group its notifications; the icon name is the entry's.
    QString entry = m_desktopFileName;
    entry.chop(QStringLiteral(".desktop").size());
    const QVariantMap hints{{QStringLiteral("desktop-entry"), entry}};
    call << QGuiApplication::applicationDisplayName() << 0u << entry << summary << body
         << QStringList() << hints << -1;
    // Sent, never awaited: the reply (or the error that no server answers)
    // is simply dropped.
    call.setAutoStartService(true);
    m_bus.send(call);
}

void DesktopSignals::setLauncherProgress(double fraction, bool visible) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/org/example/corvane"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), fraction},
                                 {QStringLiteral("progress-visible"), visible}};
    update << QString(QStringLiteral("application://") + m_desktopFileName) << properties;
    m_bus.send(update);
}
