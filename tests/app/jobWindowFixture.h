#pragma once

#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferences.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "tests/app/mainFormFixture.h"
#include "tests/support/fakePowerOff.h"
#include "tests/support/testMedia.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QToolButton>

// The main window with a job bound to it as the program binds it, over a
// temporary application folder with the real encoder: a join as a user runs
// it, with message boxes, the desktop, the file dialogs and power-off faked.
struct JobWindowFixture : MainFormFixture {
    EncodingChoices choices;
    Preferences preferences;
    FakePowerOff powerOff;
    JobWindowBinding* binding = nullptr; // owned by the window
    QStringList commands;                // every encoder command line, in order
    QString profileName;

    JobWindowFixture() {
        appDir.installEncoder();
        preferences.tempDir = appDir.filePath(QStringLiteral("work/"));
        binding = new JobWindowBinding(
            {appDir.info(), &model, &choices, &preferences, &prompter, &opener, &powerOff, nullptr},
            form.get());
        binding->job().setLogFolder(appDir.filePath(QStringLiteral("logs/")));
        QObject::connect(&binding->job(), &JoinJob::encoderStarted,
                         [this](const QString& text) { commands << text; });
        QDir().mkpath(appDir.filePath(QStringLiteral("in")));
        QDir().mkpath(appDir.filePath(QStringLiteral("out")));
    }

    // Fills the profile box from the Profiles folder and chooses `name` in
    // it, as the window does when the user picks it.
    bool chooseProfile(const QString& name) {
        const QStringList names = ProfileCatalogue(appDir.info().profilesDir);
        form->cmbProfile()->clear();
        form->cmbProfile()->addItems(names);
        form->cmbProfile()->setCurrentIndex(int(names.indexOf(name)));
        profileName = name;
        return names.contains(name) && ApplyChosenProfile(choices, appDir.info().profilesDir, name);
    }

    // A clip made in the input folder and added as the command line adds it.
    QString addClip(const QString& name, const ClipSpec& spec) {
        const QString path = appDir.filePath(QStringLiteral("in/") + name);
        QString error;
        if (!MakeClip(path, spec, &error))
            qWarning("%s", qPrintable(error));
        form->runCommandLine({path});
        return path;
    }

    // Start clicked, and the job waited for to its end.
    bool runToEnd() {
        QSignalSpy ended(&binding->job(), &JoinJob::ended);
        form->tbtnStart()->click();
        return ended.wait(120000);
    }
};
