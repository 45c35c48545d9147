#include "app/corvaneApp.h"
#include "core/base/processLocale.h"

#include <QApplication>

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

} // namespace

int main(int argc, char* argv[]) {
    UseUtf8CharacterType();
    if (!hasDisplay()) {
        std::fprintf(stderr, "corvane: no display found (DISPLAY or WAYLAND_DISPLAY is not set); "
                             "Corvane needs a graphical desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    CorvaneApp corvane(QCoreApplication::applicationDirPath(), app.arguments().mid(1));
    corvane.show();
    return app.exec();
}
