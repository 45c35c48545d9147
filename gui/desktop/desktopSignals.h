#pragma once

#include <QDBusConnection>
#include <QString>

// What the program tells the desktop over the session bus: notifications
// (org.freedesktop.Notifications) and the progress a dock or task manager
// shows on the program's launcher (com.canonical.Unity.LauncherEntry).
// Every message is sent without waiting for an answer, so a desktop without
// these services, or without a session bus, costs the program nothing.
class DesktopSignals final {
public:
    // `desktopFileName` is the menu entry's file name, which names the launcher.
    DesktopSignals(QDBusConnection bus, QString desktopFileName);

    // A notification with the program's name and icon.
    void notify(const QString& summary, const QString& body);

    // The launcher's progress, 0 to 1, and whether it shows at all.
    void setLauncherProgress(double fraction, bool visible);

private:
    QDBusConnection m_bus;
    QString m_desktopFileName;
};
