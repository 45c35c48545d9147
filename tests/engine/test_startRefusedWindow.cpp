// A choice typed into the output settings dialog that the dialog's OK lets
// through but the encoder cannot use is refused at Start, in the real windows
// with the real encoder installed, before any encoder runs.
#include "gui/profiles/outputSettingsForm.h"
#include "tests/app/jobWindowFixture.h"
#include "tests/engine/jobFixtures.h"
#include "tests/support/smallAviProfile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Replaces the whole contents the way a user would: select all and Delete first, so the new text
// is not added to what was there. Then each character is sent as a key press, so the edit's own
// input handling runs on it.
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
    // Skips every test in this class when the encoder library is not an executable file in the
    // build's application folder, because each check here needs the real encoder installed.
    void initTestCase() {
        if (!QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable())
            QSKIP("the encoder is not built into the application folder");
    }

    void heightTypedInTheDialogIsRefusedAtStart() {
        JobWindowFixture f;
        // Writes the profile into the test folder's Profiles directory, so that chooseProfile can
        // find it by the name "Small".
        f.appDir.writeFile(QStringLiteral("Profiles/Small.bpf"), SmallAviProfile);
        QVERIFY(f.chooseProfile(QStringLiteral("Small")));
        // Two clips give the job something to join. The count check makes sure both were added
        // before Start is judged.
        f.addClip(QStringLiteral("a.avi"), {});
        f.addClip(QStringLiteral("b.avi"), {});
        QCOMPARE(f.model.count(), 2);
        // The output goes inside the test folder, so the last check can confirm that no file was
        // written there.
        f.form->edtOutputFile()->setText(f.appDir.filePath(QStringLiteral("out/joined.avi")));
        f.form->show();
        TMainForm& form = *f.form;
        FakePrompter& prompter = f.prompter;

        // The dialog's OK takes -5: it is a whole number.
        TopSettingForm dialog(f.choices, prompter, &form);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Manual size is chosen first, so that the width and height edits become the values the
        // dialog keeps.
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("rdbManualSize")),
                          Qt::LeftButton);
        typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("edtWidth")), QStringLiteral("320"));
        typeInto(dialog.findChild<QLineEdit*>(QStringLiteral("edtHeight")), QStringLiteral("-5"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        // An empty prompter means the dialog's own check let -5 through without a message. If a
        // message did appear, its texts, joined by "|", are printed with the failure.
        QVERIFY2(prompter.messages.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.choices.height, QStringLiteral("-5"));

        // Start must be enabled, so the refusal below comes from Start's own check and not from a
        // disabled button.
        QVERIFY(form.tbtnStart()->isEnabled());
        form.tbtnStart()->click();
        QCOMPARE(prompter.captions(), QStringList{QStringLiteral("Invalid Height")});
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("The output height must be at least 2 pixels, not -5. "
                                            "Please change it in the Output Settings (the "
                                            "\"Setting\" button) or choose another profile.")});
        // The job stays Idle and Stop stays disabled, which shows that no run began after the
        // refusal.
        QCOMPARE(int(f.binding->job().state()), int(JobState::Idle));
        QVERIFY(form.tbtnStart()->isEnabled());
        QVERIFY(!form.tbtnStop()->isEnabled());
        QTest::qWait(200); // a run would start on a later turn of the event loop
        // No command was issued, no process names the test folder, and no output file exists, so
        // no encoder ran.
        QVERIFY(f.commands.isEmpty());
        QCOMPARE(processesMentioning(f.appDir.path()), QStringList());
        QVERIFY(!QFileInfo::exists(f.appDir.filePath(QStringLiteral("out/joined.avi"))));
    }
};

QTEST_MAIN(TestStartRefusedWindow)
#include "test_startRefusedWindow.moc"
