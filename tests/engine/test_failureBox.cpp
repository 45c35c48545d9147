/*
 * Drives MessageBoxPrompter::errorWithQuestion with a real QApplication and a shown parent window,
 * which is why the test uses QTEST_MAIN and not the GUI-less main. The call returns at once. The
 * test then finds the visible box among the top-level widgets and checks its title, icon, joined
 * text and buttons. Finally it answers the box by a click or a key and waits for the callback to
 * report the answer.
 */
#include "gui/shell/messageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// The box of a failed job as the window shows it: the error, then the offer
// to open the job log, answered with Yes or No without a nested event loop.
class TestFailureBox final : public QObject {
    Q_OBJECT

    static QMessageBox* openBox() {
        // Returns the first visible QMessageBox among the top-level widgets, or null while none is
        // shown.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

private slots:
    void answers_data() {
        QTest::addColumn<QString>("press"); // "yes", "no", "escape", "enter"
        QTest::addColumn<int>("answer");    // 1 Yes, 0 No
        QTest::newRow("Yes opens") << "yes" << 1;
        QTest::newRow("No") << "no" << 0;
        QTest::newRow("Escape is No") << "escape" << 0;
        // Return giving No shows that No is the box's default button.
        QTest::newRow("Enter takes the default, No") << "enter" << 0;
    }

    void answers() {
        QFETCH(QString, press);
        QFETCH(int, answer);
        QWidget window;
        // The box is given a shown parent window, as in the program.
        window.show();
        MessageBoxPrompter prompter(&window);
        int answered = -1;
        prompter.errorWithQuestion(QStringLiteral("Conversion Failed"),
                                   QStringLiteral("The encoder wrote no output.\n\nCould not "
                                                  "convert the file /v/a.mpg."),
                                   QStringLiteral("Open the job log?"),
                                   [&answered](bool yes) { answered = yes ? 1 : 0; });
        QCOMPARE(answered, -1); // the call returns while the box is up
        // The box may appear only once the event loop has run, so the test polls for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(openBox() != nullptr, 10000);
        QMessageBox* box = openBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("Conversion Failed"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // The question is added after the message, separated from it by a blank line.
        QCOMPARE(box->text(), QStringLiteral("The encoder wrote no output.\n\nCould not convert "
                                             "the file /v/a.mpg.\n\nOpen the job log?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        if (press == QLatin1String("yes"))
            box->button(QMessageBox::Yes)->click();
        else if (press == QLatin1String("no"))
            box->button(QMessageBox::No)->click();
        else
            QTest::keyClick(box,
                            press == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        // The answer reaches the callback only through the event loop after the press, hence the
        // polling.
        QTRY_COMPARE_WITH_TIMEOUT(answered, answer, 10000);
    }
};

QTEST_MAIN(TestFailureBox)
#include "test_failureBox.moc"
