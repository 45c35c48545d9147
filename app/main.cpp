#include "app/corvaneApp.h"
#include "core/base/processLocale.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// The folder of the executable itself. Started through a link such as
// bin/corvane, the application folder is still the one the program was
// installed in, which the kernel's own link to the running file names.
QString applicationFolder() {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString real = self.canonicalFilePath();
    return real.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(real).path();
}

} // namespace

int main(int argc, char* argv[]) {
    UseUtf8CharacterType();
    if (!hasDisplay()) {
        std::fprintf(stderr, "corvane: no display found (DISPLAY or WAYLAND_DISPLAY is not set); "
                             "Corvane needs a graphical desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    CorvaneApp corvane(applicationFolder(), app.arguments().mid(1));
    corvane.show();
    return app.exec();
}
