/*
 * Measures how well the program's text reads under a dark and a light application palette. It
 * grabs each window as an image and computes the contrast between text pixels and the background
 * behind each label or list cell. The luminance and ratio arithmetic is done locally:
 * drawnContrast turns an image area into one ratio, and checkWindow and checkRows apply it with a
 * 4.5 minimum. A shared test folder with installed profiles and two generated clips is filled once
 * in initTestCase. Each test sets the palette it needs, and cleanupTestCase restores the light
 * palette and an empty style sheet.
 */
#include "app/corvaneApp.h"
#include "app/shellWindows.h"
#include "gui/base/corvaneTheme.h"
#include "gui/mainwindow/jobWindowBinding.h"
#include "gui/mainwindow/mainForm.h"
#include "gui/profiles/outputSettingsForm.h"
#include "gui/shell/aboutForm.h"
#include "gui/shell/messageBoxPrompter.h"
#include "gui/shell/settingForm.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

#include <cmath>

namespace {

// The accessibility guidelines' contrast ratio, worked out here on its own so
// that the test does not lean on the program's arithmetic.
double relativeLuminance(QRgb rgb) {
    // Undoes the sRGB gamma for one channel from 0 to 255. For example, 255 gives 1.0, while
    // values below the 0.03928 knee are scaled linearly, so 5 gives about 0.0015.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 offset keeps the ratio between 1 for equal colours and 21 for white against black,
    // where (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of text as drawn in a part of a screenshot: the background is
// the area's most common colour, the text the pixel that differs most from it.
double drawnContrast(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() inside the image when an area reaches past the grab. An area wholly
    // outside leaves counts empty, so the result is 1 and the caller's check fails.
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    // A tie for the most common colour goes to whichever colour comes first in the hash's
    // unspecified order.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // Starting at 1 means an area of a single colour, with no text drawn, reports the lowest
    // possible ratio.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

QPalette darkPalette() {
    // Only the roles set here differ from a default-constructed palette; disabled text is a mid
    // grey against the dark window and base colours.
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, QColor(238, 238, 236));
    dark.setColor(QPalette::Highlight, QColor(53, 132, 228));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(120, 174, 237));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return dark;
}

QPalette lightPalette() {
    // The Fusion style's standard palette serves as the light set. The style object is needed only
    // to read it, and it is deleted once the palette has been copied.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette light = fusion->standardPalette();
    delete fusion;
    return light;
}

// Labels whose light colours are the banner's and progress title's own brand
// colours, kept as the product has always drawn them on light panels.
const QStringList BrandColoured{QStringLiteral("labGettingStart"), QStringLiteral("labCompany"),
                                QStringLiteral("labProcessTitle")};

} // namespace

class TestThemeContrast final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.isValid());
        // Every test builds its application from this folder, so the folder first gets the shipped
        // profiles and an input folder for the clips.
        QVERIFY(m_app.installShippedProfiles());
        QDir().mkpath(m_app.filePath(QStringLiteral("in")));
        for (const char* name : {"in/first clip.avi", "in/second clip.mpg"}) {
            QString error;
            QVERIFY2(MakeClip(m_app.filePath(QLatin1String(name)), ClipSpec{}, &error),
                     qPrintable(error));
            m_clips << m_app.filePath(QLatin1String(name));
        }
    }

    void cleanupTestCase() {
        QApplication::setPalette(lightPalette());
        qApp->setStyleSheet(QString());
    }

    // The sheet follows the palette while the program runs, and the palette's
    // text colours are used where they read against the sheet's backgrounds.
    void sheetFollowsThePalette() {
        CorvaneApp corvane(m_app.path(), {});
        // The application exists before the palette changes, and no events are processed between
        // each setPalette and its checks. So the sheet must be rebuilt while the change is
        // delivered.
        QApplication::setPalette(darkPalette());
        QVERIFY(IsDarkPalette(QApplication::palette()));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("background: #23282e")));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("color: #eeeeec")));
        // No token of letters between @ signs may remain, so every placeholder in the sheet has
        // been filled.
        QVERIFY(!qApp->styleSheet().contains(QRegularExpression(QStringLiteral("@[A-Za-z]+@"))));
        QApplication::setPalette(lightPalette());
        QVERIFY(qApp->styleSheet().contains(QLatin1String("background: #f4f6f9")));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("color: rgb(19, 157, 217)")));
        // Light text on the light set would not read: the set's own text then.
        QPalette odd = lightPalette();
        odd.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(odd);
        QCOMPARE(labelColour(qApp->styleSheet()), QStringLiteral("#000000"));
        QPalette tinted = lightPalette();
        // A dark tint that does read against the light set is passed through unchanged, written as
        // lowercase hex.
        tinted.setColor(QPalette::WindowText, QColor(0x20, 0x30, 0x40));
        QApplication::setPalette(tinted);
        QCOMPARE(labelColour(qApp->styleSheet()), QStringLiteral("#203040"));
    }

    void everyWindowReads_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark palette") << true;
        QTest::newRow("light palette") << false;
    }
    void everyWindowReads() {
        QFETCH(bool, dark);
        // The palette is set before any application is built, so every window starts out with it.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        // The banner shows only while the list is empty.
        {
            // This application is scoped so that it is destroyed before the one holding the clips
            // is built.
            CorvaneApp empty(m_app.path(), {});
            empty.show();
            checkWindow(empty.mainForm(), dark);
        }
        CorvaneApp corvane(m_app.path(), m_clips);
        TMainForm& form = corvane.mainForm();
        corvane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        checkWindow(form, dark);
        checkRows(form);

        // During a job: the progress panel with its texts.
        auto* binding = form.findChild<JobWindowBinding*>();
        QVERIFY(binding);
        // Starting a pass and then an entry brings up the bottom-left progress panel. QTRY_VERIFY
        // waits because the panel need not be visible as soon as these calls return.
        binding->job().progress().startConversionPass(2);
        binding->job().progress().startEntry(m_clips.first(), 1);
        QTRY_VERIFY(form.panBottomLeft()->isVisible());
        checkWindow(form, dark);
        // Puts the idle panels back before the dialogs are checked.
        binding->job().progress().showIdlePanels();

        // Each dialog is shown, checked and closed in turn, so only one is on screen at a time.
        for (QWidget* dialog : {static_cast<QWidget*>(&corvane.opSettingForm()),
                                static_cast<QWidget*>(&corvane.shellWindows().settingForm()),
                                static_cast<QWidget*>(&corvane.shellWindows().aboutForm())}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            checkWindow(*dialog, dark);
            dialog->close();
        }

        MessageBoxPrompter prompter(&form);
        bool closed = false;
        // The prompt returns before the box is dismissed. The callback sets closed once it is, and
        // the box is looked up as a child of the form.
        prompter.information(QStringLiteral("Complete"),
                             QStringLiteral("The joining is completed successfully."),
                             [&closed] { closed = true; });
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = form.findChild<QMessageBox*>()) && box->isVisible());
        checkWindow(*box, dark);
        // Clicking Ok must lead to the callback, which QTRY_VERIFY then waits for.
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(closed);
    }

private:
    // The text colour the sheet gives plain labels.
    static QString labelColour(const QString& sheet) {
        // The pattern is anchored after a newline so that only the rule whose selector list begins
        // with QLabel matches. The colour is captured up to its semicolon, and a sheet without the
        // rule gives an empty string.
        static const QRegularExpression rule(
            QStringLiteral("\\nQLabel, QCheckBox, QRadioButton, QGroupBox \\{\\s*color: ([^;]+);"));
        return rule.match(sheet).captured(1);
    }

    // Every visible label with text in the window reads against what is drawn behind it.
    void checkWindow(QWidget& window, bool dark) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One grab serves every label, so all labels are measured in the same frame.
        const QImage shot = window.grab().toImage();
        int checked = 0;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // findChildren also returns labels inside child top-level windows. Those are drawn in
            // another window's image and are skipped, as are hidden and blank labels.
            if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty() ||
                label->window() != &window)
                continue;
            // Brand-coloured labels are exempt only under the light palette; under the dark one
            // they must still reach the ratio.
            if (!dark && BrandColoured.contains(label->objectName()))
                continue;
            // The label's rectangle is taken in window coordinates, so it matches the grabbed
            // image.
            const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
            const double ratio = drawnContrast(shot, area);
            const QString what = window.objectName() + QLatin1Char('/') + label->objectName() +
                                 QStringLiteral(" \"") + label->text() +
                                 QStringLiteral("\": %1").arg(ratio, 0, 'f', 2);
            // 4.5 is the guidelines' minimum contrast ratio for normal-size text.
            QVERIFY2(ratio >= 4.5, qPrintable(what));
            ++checked;
        }
        // Stops a window from passing just because none of its labels was measured.
        QVERIFY2(checked > 0, qPrintable(window.objectName()));
    }

    // The list's rows: file names and their facts on the list's background,
    // and a selected row on the selection's colour.
    void checkRows(TMainForm& form) {
        QTreeView* list = form.findChild<QTreeView*>(QStringLiteral("ltvTask"));
        QVERIFY(list);
        // Selecting the first row makes one row draw on the selection colour, while the others
        // stay on the list background.
        list->setCurrentIndex(list->model()->index(0, 0));
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        const QImage shot = form.grab().toImage();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            for (int column = 0; column < list->model()->columnCount(); ++column) {
                // visualRect is in viewport coordinates, so its corner is mapped through the
                // viewport onto the form's image.
                const QRect rect = list->visualRect(list->model()->index(row, column));
                const QRect area(list->viewport()->mapTo(&form, rect.topLeft()), rect.size());
                const double ratio = drawnContrast(shot, area);
                QVERIFY2(
                    ratio >= 4.5,
                    qPrintable(
                        QStringLiteral("row %1 column %2: %3").arg(row).arg(column).arg(ratio)));
            }
        }
    }

    // The test application folder is created along with the test object and shared by every test.
    TestAppDir m_app;
    QStringList m_clips;
};

QTEST_MAIN(TestThemeContrast)
#include "test_themeContrast.moc"
