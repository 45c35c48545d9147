// A choice typed into the output settings dialog that the dialog's OK lets
// through but the encoder cannot use is refused at Start, in the real windows
// with the real encoder installed, before any encoder runs.
#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/profiles/outputSettingsForm.h"
#include "tests/engine/jobFixtures.h"
#include "tests/support/fakeDialogs.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/recordingOpener.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

const QByteArray SmallProfile = R"([Main]
Type=avi
[Video Codec]
Items=1
Caption0=MPEG-4
value0=mpeg4
Index=0
[Video Size]
Items=1
Caption0=320 x 240
value0=320:240
Index=0
[Video Bitrate]
Items=1
Caption0=600
Index=0
[Audio Codec]
Items=1
Caption0=MP3
value0=mp3
Index=0
[MP3 Encode]
Items=1
Caption0=VBR
value0=vbr
Index=0
[VBR Quality]
Items=1
Caption0=6
value0=6
Index=0
[Audio Bitrate]
Items=1
Caption0=128
Index=0
[Sample Rate]
Items=1
Caption0=44100
Index=0
[Channels]
Items=1
Caption0=2
value0=2
Index=0
)";

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestStartRefusedWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable())
            QSKIP("the encoder is not built into the application folder");
    }

    void heightTypedInTheDialogIsRefusedAtStart() {
        TestAppDir app;
        QVERIFY(app.installEncoder());
        app.writeFile(QStringLiteral("Profiles/Small.bpf"), SmallProfile);
        TaskListModel model;
        EncodingChoices choices;
        Preferences preferences;
        preferences.tempDir = app.filePath(QStringLiteral("work/"));
        FakePrompter prompter;
        RecordingOpener opener;
        FakePowerOff powerOff;
        FakeFileDialogs fileDialogs;
        FakeFolderChooser folderChooser;
        TMainForm form(app.info(), &model, &prompter, &opener, &fileDialogs, &folderChooser);
        auto* binding = new JobWindowBinding(
            {app.info(), &model, &choices, &preferences, &prompter, &opener, &powerOff, nullptr},
            &form);
        QStringList commands;
        connect(&binding->job(), &JoinJob::encoderStarted,
                [&](const QString& text) { commands << text; });
        form.cmbProfile()->addItems({QStringLiteral("Small")});
        form.cmbProfile()->setCurrentIndex(0);
        QVERIFY(ApplyChosenProfile(choices, app.info().profilesDir, QStringLiteral("Small")));
        QVERIFY(QDir().mkpath(app.filePath(QStringLiteral("in"))));
        QStringList clips;
        for (const char* name : {"in/a.avi", "in/b.avi"}) {
            clips << app.filePath(QLatin1String(name));
            QString error;
            QVERIFY2(MakeClip(clips.last(), {}, &error), qPrintable(error));
        }
        form.runCommandLine(clips);
        QCOMPARE(model.count(), 2);
        QVERIFY(QDir().mkpath(app.filePath(QStringLiteral("out"))));
        form.edtOutputFile()->setText(app.filePath(QStringLiteral("out/joined.avi")));
        form.show();

        // The dialog's OK takes -5: it is a whole number.
        TopSettingForm dialog(choices, prompter, &form);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("rdbManualSize")),
                          Qt::LeftButton);
        typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("edtWidth")), QStringLiteral("320"));
        typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("edtHeight")), QStringLiteral("-5"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(choices.height, QStringLiteral("-5"));

        QVERIFY(form.tbtnStart()->isEnabled());
        form.tbtnStart()->click();
        QCOMPARE(prompter.captions(), QStringList{QStringLiteral("Invalid Height")});
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("The output height must be at least 2 pixels, not -5. "
                                            "Please change it in the Output Settings (the "
                                            "\"Setting\" button) or choose another profile.")});
        QCOMPARE(int(binding->job().state()), int(JobState::Idle));
        QVERIFY(form.tbtnStart()->isEnabled());
        QVERIFY(!form.tbtnStop()->isEnabled());
        QTest::qWait(200); // a run would start on a later turn of the event loop
        QVERIFY(commands.isEmpty());
        QCOMPARE(processesMentioning(app.path()), QStringList());
        QVERIFY(!QFileInfo::exists(app.filePath(QStringLiteral("out/joined.avi"))));
    }
};

QTEST_MAIN(TestStartRefusedWindow)
#include "test_startRefusedWindow.moc"
