// Not a test: sets up one scene of the real program for the screenshots in
// docs/ (docs/tools/desktop-screenshots.sh takes them), prints the id of the
// window to capture once the scene stands, and quits by itself later.
//   corvane_screenshot_scenes main|joining|output-settings APPFOLDER FILE...
#include "app/corvaneApp.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/profiles/outputSettingsForm.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

void printWindowId(QWidget& window) {
    std::printf("0x%llx\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: corvane_screenshot_scenes SCENE APPFOLDER FILE...\n");
        return 2;
    }
    const QString scene = arguments[1];
    CorvaneApp corvane(arguments[2], arguments.mid(3));
    TMainForm& form = corvane.mainForm();
    corvane.show();

    if (scene == QLatin1String("joining")) {
        auto* binding = form.findChild<JobWindowBinding*>();
        QTimer::singleShot(800, &form, [&form] { form.tbtnStart()->click(); });
        // Captured once the bars stand well into the conversion pass.
        QObject::connect(&binding->job().progress(), &JobProgress::changed, &form,
                         [&form, binding, printed = false]() mutable {
                             if (!printed && binding->job().progress().total.shown() >= 20) {
                                 printed = true;
                                 printWindowId(form);
                             }
                         });
    } else if (scene == QLatin1String("output-settings")) {
        QTimer::singleShot(800, &form, [&corvane] {
            TopSettingForm& dialog = corvane.opSettingForm();
            dialog.show();
            dialog.activateWindow();
            QTimer::singleShot(700, &dialog, [&dialog] { printWindowId(dialog); });
        });
    } else {
        QTimer::singleShot(1500, &form, [&form] { printWindowId(form); });
    }
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
