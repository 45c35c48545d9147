// The main window's size and layout: it keeps its size and place through a
// job, its bottom row and list fill whatever size it has, and its size, place
// and maximised state come back at the next start.
#include "app/corvaneApp.h"
#include "core/engine/jobProgress.h"
#include "core/profiles/profileCatalogue.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/progressPanelView.h"
#include "tests/app/jobWindowFixture.h"
#include "tests/app/mainFormFixture.h"
#include "tests/support/testMedia.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a window of any size must show: the bottom panels and the output box
// take the width the logo leaves, the logo sits at the right edge, the last
// column reaches the list's right edge, and the banner covers the whole list
// without a scroll bar.
void expectFilledLayout(TMainForm& form) {
    QWidget* logo = form.findChild<QWidget*>(QStringLiteral("panLogo"));
    QVERIFY(logo);
    QTRY_COMPARE(form.panBottomCenter()->width(), form.width() - 10 - 3 - 178);
    QCOMPARE(logo->mapTo(&form, QPoint(logo->width(), 0)).x(), form.width() - 3);
    const QRect box = form.edtOutputFile()->geometry();
    const QRect browser = form.bbtnBrowser()->geometry();
    QVERIFY2(box.right() < browser.left() && browser.left() - box.right() <= 12,
             "the output box reaches the Browser button");

    QTreeView* list = form.ltvTask();
    int columns = 0;
    for (int c = 0; c < 4; ++c)
        columns += list->columnWidth(c);
    QCOMPARE(columns, list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(!list->verticalScrollBar()->isVisible());
    if (form.panltvTask()->isVisible())
        QCOMPARE(form.panltvTask()->geometry(), list->rect());
}

// Runs every layout request still waiting, so a layout that would resize
// the window has done so before the test looks.
void settleLayouts() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

struct Placed {
    QRect geometry;
    bool maximized = false;
};

} // namespace

class TestWindowLayout final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void layoutFillsTheWindow_data() {
        QTest::addColumn<QSize>("size"); // empty: maximised
        QTest::newRow("designed size") << QSize(798, 542);
        QTest::newRow("wider and taller") << QSize(1300, 800);
        QTest::newRow("smaller than the banner") << QSize(700, 400);
        QTest::newRow("maximised") << QSize();
    }
    void layoutFillsTheWindow() {
        QFETCH(QSize, size);
        MainFormFixture f;
        if (size.isEmpty()) {
            f.form->showMaximized();
            QTRY_VERIFY(f.form->isMaximized());
        } else {
            f.form->resize(size);
            f.form->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        if (!size.isEmpty())
            QCOMPARE(f.form->size(), size);
        if (size == QSize(798, 542))
            QCOMPARE(f.form->panBottomCenter()->width(), 607);
        expectFilledLayout(*f.form);
    }

    // The progress panel and the profile row take turns in one place: a swap,
    // either way, and a file name far wider than the window leave the window
    // as it was.
    void panelSwapKeepsTheWindow() {
        MainFormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        const QRect placed = f.form->geometry();
        JobProgress progress;
        ProgressPanelView view(progress, f.form.get());
        progress.startConversionPass(2);
        progress.startEntry(QStringLiteral("/videos/") + QString(300, QLatin1Char('n')) +
                                QStringLiteral(".avi"),
                            1);
        QVERIFY(f.form->panBottomLeft()->isVisible());
        QVERIFY(!f.form->panBottomCenter()->isVisible());
        settleLayouts();
        QCOMPARE(f.form->geometry(), placed);
        progress.stopTimer();
        progress.showIdlePanels();
        QVERIFY(!f.form->panBottomLeft()->isVisible());
        QVERIFY(f.form->panBottomCenter()->isVisible());
        settleLayouts();
        QCOMPARE(f.form->geometry(), placed);
        expectFilledLayout(*f.form);
    }

    // A real join of two one-second clips, as the program binds it to the
    // window: the window has the same size and place afterwards.
    void realJobKeepsTheWindow() {
        if (!QFileInfo(TestAppDir::buildAppDir() + QStringLiteral("asapi.dll")).isExecutable())
            QSKIP("the encoder is not built into the application folder");
        JobWindowFixture f;
        QVERIFY(f.appDir.installShippedProfiles());
        const QStringList profiles = ProfileCatalogue(f.appDir.info().profilesDir);
        QVERIFY(!profiles.isEmpty());
        QVERIFY(f.chooseProfile(profiles.first()));
        f.preferences.openDir = false;
        f.preferences.overwrite = OverwritePolicy::Overwrite;
        for (const char* name : {"one.avi", "two.avi"})
            f.addClip(QLatin1String(name), {176, 144, 15, 1.0, true, 22050, 1});
        QCOMPARE(f.model.count(), 2);
        f.form->edtOutputFile()->setText(f.appDir.filePath(QStringLiteral("joined")));
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        const QRect placed = f.form->geometry();

        bool sizeKeptWhileRunning = true;
        QObject::connect(&f.binding->job(), &JoinJob::encoderStarted, f.form.get(),
                         [&] { sizeKeptWhileRunning &= f.form->geometry() == placed; });
        QVERIFY(f.runToEnd());
        QCOMPARE(f.prompter.captions(), QStringList{QStringLiteral("Complete")});
        QVERIFY(f.form->panBottomCenter()->isVisible());
        QVERIFY(sizeKeptWhileRunning);
        settleLayouts();
        QCOMPARE(f.form->geometry(), placed);
        expectFilledLayout(*f.form);
    }

    // Size, place and maximised state are stored when the window closes, in a
    // section of their own beside the window's other values, and the next
    // start opens the window that way.
    void placeComesBackAtTheNextStart_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("moved and resized") << QRect(40, 30, 700, 480) << false;
        QTest::newRow("maximised") << QRect() << true;
    }
    void placeComesBackAtTheNextStart() {
        QFETCH(QRect, geometry);
        QFETCH(bool, maximized);
        TestAppDir appDir;
        Placed left;
        {
            CorvaneApp first(appDir.path(), {});
            TMainForm& form = first.mainForm();
            if (maximized) {
                form.showMaximized();
                QTRY_VERIFY(form.isMaximized());
            } else {
                first.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                form.setGeometry(geometry);
                QTRY_COMPARE(form.geometry(), geometry);
            }
            left = {form.geometry(), form.isMaximized()};
            QVERIFY(form.close());
        }
        const QByteArray stored = contentOf(appDir.filePath(QStringLiteral("Preferences.ini")));
        // The window's values come after the keys the program has always written.
        QVERIFY2(stored.startsWith("[Main]\nProfile=") &&
                     stored.contains("\nOutput File=\n[Window]\nGeometry="),
                 stored.constData());

        CorvaneApp second(appDir.path(), {});
        TMainForm& form = second.mainForm();
        if (!maximized)
            QCOMPARE(form.geometry(), left.geometry); // placed before it shows: no jump
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.isMaximized(), maximized);
        if (maximized)
            QCOMPARE(form.normalGeometry().size(), QSize(798, 542)); // what "restore" gives back
        else
            QTRY_COMPARE(form.geometry(), left.geometry);
        qApp->setStyleSheet(QString());
    }

    // A missing or damaged value opens the window at its designed size, centred.
    void badPlaceKeepsTheDesignedSize_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("no window section") << QByteArray("[Main]\nProfile=0\n");
        QTest::newRow("not base64") << QByteArray("[Window]\nGeometry=%%%not*base64\n");
        QTest::newRow("base64 of something else")
            << (QByteArray("[Window]\nGeometry=") + QByteArray("not a geometry").toBase64() + "\n");
        QTest::newRow("empty") << QByteArray("[Window]\nGeometry=\n");
    }
    void badPlaceKeepsTheDesignedSize() {
        QFETCH(QByteArray, preferences);
        TestAppDir appDir;
        if (!preferences.isEmpty())
            appDir.writeFile(QStringLiteral("Preferences.ini"), preferences);
        CorvaneApp app(appDir.path(), {});
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.mainForm()));
        QCOMPARE(app.mainForm().size(), QSize(798, 542));
        QVERIFY(!app.mainForm().isMaximized());
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_windowLayout.moc"
