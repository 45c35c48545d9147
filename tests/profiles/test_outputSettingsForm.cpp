/*
 * Drives the output settings dialog with real keyboard and mouse events and checks that it shows
 * and edits a shared EncodingChoices loaded from a small profile. init builds a fresh app
 * directory, choices, fake prompter, a shown main window and the form parented to it, then loads
 * the profile, so every test starts from the same selections. cleanup deletes them again, the form
 * before its parent. Tests that send input or check visibility call openDialog first, which waits
 * until the form is exposed and active. Messages the form would show are recorded by the
 * FakePrompter, and the tests inspect that list.
 */
#include "gui/profiles/outputSettingsForm.h"

#include "tests/support/fakePrompter.h"
#include "tests/support/testAppDir.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Each section names one setting box and gives its entry count, its CaptionN entries, the
// zero-based Index chosen at load and the Description shown in the description pane. For example,
// Video Bitrate Index=1 selects "1000" and Channels Index=1 selects "Stereo". MP3 Encode starts at
// VBR (0), so the quality box is shown and the ABR/CBR bitrate box is hidden.
const QByteArray Profile = R"([Main]
Type=avi
[Video Codec]
Items=2
Caption0=MPEG-4
Caption1=MS MPEG-4 V2
Index=0
Description=The codec of the video stream.
[Video Size]
Items=2
Caption0=320 x 240
Caption1=640 x 480
Index=1
Description=The frame size of the output.
[Video Bitrate]
Items=2
Caption0=800
Caption1=1000
Index=1
Description=Video bitrate in kbit/s.
[Aspect]
Items=3
Caption0=Auto
Caption1=4:3
Caption2=16:9
Index=0
Description=Display aspect ratio.
[Audio Codec]
Items=4
Caption0=MP3
Caption1=AC3
Caption2=MP2
Caption3=PCM
Index=0
Description=The codec of the audio stream.
[MP3 Encode]
Items=3
Caption0=VBR
Caption1=ABR
Caption2=CBR
Index=0
Description=How the MP3 encoder spends bits.
[VBR Quality]
Items=2
Caption0=2
Caption1=4
Index=1
Description=VBR quality, 0 is best.
[ABR CBR Bitrate]
Items=2
Caption0=128
Caption1=192
Index=1
Description=MP3 bitrate in kbit/s.
[Audio Bitrate]
Items=2
Caption0=128
Caption1=192
Index=1
Description=Audio bitrate in kbit/s.
[Sample Rate]
Items=2
Caption0=44100
Caption1=48000
Index=0
Description=Audio samples per second.
[Channels]
Items=2
Caption0=Mono
Caption1=Stereo
Index=1
Description=Number of audio channels.
)";

// Finds a descendant by object name. The result is null when no child of that name and type
// exists, so callers that dereference it rely on the form creating that control.
template <typename T> T* child(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QLatin1String(name));
}

// The form writes the section's description on the first line and "Current Value: " followed by
// the control's text on the second, so tests compare either the whole list or value(1).
QStringList descriptionLines(TopSettingForm& form) {
    return child<QPlainTextEdit>(form, "memDescription")->toPlainText().split(QLatin1Char('\n'));
}

// The widget that holds the keyboard focus, seen through an editable box's line edit.
QWidget* focusedControl() {
    // An editable combo box passes its focus to its embedded QLineEdit, so comparing focusWidget
    // with the box itself would fail. Mapping that line edit back to its box lets tests compare
    // the result with either a plain line edit or a combo box.
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget()) && qobject_cast<QLineEdit*>(focus))
        return focus->parentWidget();
    return focus;
}

// Picks an entry as a user does, with the keyboard on the focused box.
void pick(QComboBox* box, int index) {
    // The keys go to the focused box, so the form reacts to the same change signals a user
    // triggers. Each Down or Up press moves one entry. From index 0, pick(box, 2) sends two Down
    // presses and passes through entry 1 on the way.
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

} // namespace

// Each test slot runs between init and cleanup, so the members below are rebuilt for every test
// and every data row.
class TestOutputSettingsForm final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hasEveryControlWithItsCaption();
    void tabOrderFollowsTheLayout();
    void loadingShowsTheChoicesAndTheEncodeModeDescription();
    void audioCodecSwitchesThePanels_data();
    void audioCodecSwitchesThePanels();
    void encodeModeSwitchesQualityAndBitrate();
    void descriptionFollowsEachKeystroke();
    void descriptionFollowsTheFocus();
    void okReportsTheFirstFailingCheck_data();
    void okReportsTheFirstFailingCheck();
    void okWithMp2AboveTheLimitSets128();
    void okWithValidChoicesCloses();
    void cancelPutsBackSizeModeAndAudioCodec();
    void cancelPutsBackTypedTextsAndMatchingEntries();
    void closeBoxKeepsTheEdits();
    void disablesTheMainWindowWhileShown();

private:
    // Temporary application directory; the profile file is written into it.
    TestAppDir* m_dir = nullptr;
    EncodingChoices* m_choices = nullptr;
    // Records each message the form asks for instead of showing a box, so tests can count them and
    // read their kind, caption and text.
    FakePrompter* m_prompter = nullptr;
    // Parent of the form. disablesTheMainWindowWhileShown checks that it is disabled while the
    // form is open and that the form is centred on it.
    QWidget* m_main = nullptr;
    TopSettingForm* m_form = nullptr;

    // Shows the form and waits for it to be exposed and active. Focus changes and key clicks only
    // reach the form once its window is active.
    void openDialog();
};

void TestOutputSettingsForm::init() {
    m_dir = new TestAppDir;
    m_choices = new EncodingChoices;
    m_prompter = new FakePrompter;
    m_main = new QWidget;
    // A fixed geometry gives the centring check a known rectangle to compare against.
    m_main->setGeometry(100, 100, 798, 542);
    m_main->show();
    // The form takes the choices and the prompter by reference, so both must outlive it. cleanup
    // deletes the form first.
    m_form = new TopSettingForm(*m_choices, *m_prompter, m_main);
    // The profile is loaded after the form exists, and
    // loadingShowsTheChoicesAndTheEncodeModeDescription checks that the controls then show its
    // captions and indexes. A failed load makes init fail, and that test is skipped.
    QVERIFY(m_choices->loadProfile(m_dir->writeFile(QStringLiteral("Profiles/Test.bpf"), Profile)));
}

void TestOutputSettingsForm::cleanup() {
    // The form goes before its parent. Deleting m_main first would destroy the form as its child
    // and leave m_form dangling.
    delete m_form;
    delete m_main;
    delete m_prompter;
    delete m_choices;
    delete m_dir;
}

void TestOutputSettingsForm::openDialog() {
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

// Equal minimum and maximum sizes fix the dialog at 413 by 473. Each combo box carries a "section"
// property that ties it to a profile section. Only the four numeric boxes are editable, so a user
// can type values that are not in the list.
void TestOutputSettingsForm::hasEveryControlWithItsCaption() {
    TopSettingForm& f = *m_form;
    QCOMPARE(f.windowTitle(), QStringLiteral("Output Settings"));
    QCOMPARE(f.size(), QSize(413, 473));
    QCOMPARE(f.minimumSize(), QSize(413, 473));
    QCOMPARE(f.maximumSize(), QSize(413, 473));

    const struct {
        const char* name;
        const char* section;
        bool editable;
    } boxes[] = {{"cmbVcodec", "Video Codec", false},     {"cmbVbitrate", "Video Bitrate", true},
                 {"cmbAspect", "Aspect", false},          {"cmbVideoSize", "Video Size", false},
                 {"cmbAcodec", "Audio Codec", false},     {"cmbAbitrate", "Audio Bitrate", true},
                 {"cmbEncodeTo", "MP3 Encode", false},    {"cmbQuality", "VBR Quality", false},
                 {"cmbBitrate", "ABR CBR Bitrate", true}, {"cmbChannels", "Channels", false},
                 {"cmbSrate", "Sample Rate", true}};
    for (const auto& b : boxes) {
        auto* box = child<QComboBox>(f, b.name);
        QVERIFY2(box, b.name);
        QCOMPARE(box->property("section").toString(), QLatin1String(b.section));
        QCOMPARE(box->isEditable(), b.editable);
    }

    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"labVcodec", "Video Codec: "}, {"labVbitrate", "Video Bitrate:"},
                  {"labVbitrateUnit", "kbit"},    {"labAspect", "Aspect:"},
                  {"labWidth", "Width:"},         {"labHeight", "Height:"},
                  {"labAcodec", "Audio Codec:"},  {"labAbitrate", "Audio Bitrate:"},
                  {"labAbitrateUnit", "Kbps"},    {"labEncodeTo", "Encode To:"},
                  {"labQuality", "Quality:"},     {"labBitrate", "Bitrate:"},
                  {"labChannels", "Channels:"},   {"labSrate", "Sample Rate:"},
                  {"labSrateUnit", "HZ"}};
    for (const auto& l : labels) {
        auto* label = child<QLabel>(f, l.name);
        QVERIFY2(label, l.name);
        QCOMPARE(label->text(), QLatin1String(l.text));
    }
    QCOMPARE(child<QGroupBox>(f, "gpbOutputSize")->title(), QStringLiteral("Output Size"));
    QCOMPARE(child<QGroupBox>(f, "gpbDescription")->title(), QStringLiteral("Decription"));
    // The select-size radio has no text of its own, while the manual one is labelled. Select size
    // is the checked mode at load.
    QCOMPARE(child<QRadioButton>(f, "rdbSelectSize")->text(), QString());
    QCOMPARE(child<QRadioButton>(f, "rdbManualSize")->text(), QStringLiteral("Manual"));
    QVERIFY(child<QRadioButton>(f, "rdbSelectSize")->isChecked());
    QVERIFY(child<QLineEdit>(f, "edtWidth"));
    QVERIFY(child<QLineEdit>(f, "edtHeight"));
    QVERIFY(child<QPlainTextEdit>(f, "memDescription")->isReadOnly());
    QCOMPARE(child<QPushButton>(f, "btnOK")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QPushButton>(f, "btnCancel")->text(), QStringLiteral("Cancel"));

    // The two audio panels lie on one spot, both 377 pixels wide, and so do
    // the quality and bitrate pairs inside the MP3 panel.
    auto* lavc = child<QWidget>(f, "panLavc");
    auto* mp3 = child<QWidget>(f, "panMP3");
    QCOMPARE(lavc->geometry(), mp3->geometry());
    QCOMPARE(lavc->width(), 377);
    QCOMPARE(child<QComboBox>(f, "cmbQuality")->geometry(),
             child<QComboBox>(f, "cmbBitrate")->geometry());
    QCOMPARE(child<QLabel>(f, "labQuality")->geometry(),
             child<QLabel>(f, "labBitrate")->geometry());
    // The audio bitrate box sits inside the lavc panel and the ABR/CBR box inside the MP3 panel,
    // so hiding a panel also hides the boxes it holds.
    QCOMPARE(child<QComboBox>(f, "cmbAbitrate")->parentWidget(), lavc);
    QCOMPARE(child<QComboBox>(f, "cmbBitrate")->parentWidget(), mp3);
}

// Walks nextInFocusChain from the first box and records each expected name the first time it
// appears. Widgets not in the list, such as inner line edits and panels, are skipped. The 200-step
// cap ends the loop if the chain cycles without reaching every name. Hidden controls stay in the
// chain, so both the quality box and the bitrate box are listed.
void TestOutputSettingsForm::tabOrderFollowsTheLayout() {
    const QStringList expected{
        "cmbVcodec",  "cmbVbitrate", "cmbAspect", "rdbSelectSize",  "cmbVideoSize", "rdbManualSize",
        "edtWidth",   "edtHeight",   "cmbAcodec", "cmbAbitrate",    "cmbEncodeTo",  "cmbQuality",
        "cmbBitrate", "cmbChannels", "cmbSrate",  "memDescription", "btnOK",        "btnCancel"};
    QStringList seen;
    QWidget* w = child<QWidget>(*m_form, "cmbVcodec");
    for (int step = 0; step < 200 && seen.size() < expected.size(); ++step) {
        if (expected.contains(w->objectName()) && !seen.contains(w->objectName()))
            seen << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(seen, expected);
}

// The form is never shown here, so visibility is read through isHidden, the explicit hidden flag,
// because isVisible would be false for every control. At load, the description pane shows the MP3
// Encode section with its VBR value.
void TestOutputSettingsForm::loadingShowsTheChoicesAndTheEncodeModeDescription() {
    TopSettingForm& f = *m_form;
    auto* vcodec = child<QComboBox>(f, "cmbVcodec");
    QCOMPARE(vcodec->count(), 2);
    QCOMPARE(vcodec->currentText(), QStringLiteral("MPEG-4"));
    QCOMPARE(child<QComboBox>(f, "cmbVbitrate")->currentText(), QStringLiteral("1000"));
    QCOMPARE(child<QComboBox>(f, "cmbVideoSize")->currentText(), QStringLiteral("640 x 480"));
    QCOMPARE(child<QComboBox>(f, "cmbChannels")->currentText(), QStringLiteral("Stereo"));
    QVERIFY(!child<QWidget>(f, "panMP3")->isHidden());
    QVERIFY(child<QWidget>(f, "panLavc")->isHidden());
    QVERIFY(!child<QWidget>(f, "cmbQuality")->isHidden());
    QVERIFY(child<QWidget>(f, "cmbBitrate")->isHidden());
    QCOMPARE(descriptionLines(f), (QStringList{QStringLiteral("How the MP3 encoder spends bits."),
                                               QStringLiteral("Current Value: VBR")}));
}

// Rows give the Audio Codec entry to pick and whether the MP3 panel should be shown. The MP3 case
// is covered by switching back to entry 0 at the end of the test.
void TestOutputSettingsForm::audioCodecSwitchesThePanels_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("mp3Panel");
    QTest::newRow("AC3") << 1 << false;
    QTest::newRow("MP2") << 2 << false;
    QTest::newRow("PCM") << 3 << false;
}

void TestOutputSettingsForm::audioCodecSwitchesThePanels() {
    QFETCH(int, entry);
    QFETCH(bool, mp3Panel);
    openDialog();
    auto* acodec = child<QComboBox>(*m_form, "cmbAcodec");
    pick(acodec, entry);
    // The choices change as soon as the entry is picked, before OK is pressed.
    QCOMPARE(m_choices->selected(SettingBox::Acodec), entry);
    QCOMPARE(child<QWidget>(*m_form, "panMP3")->isVisible(), mp3Panel);
    QCOMPARE(child<QWidget>(*m_form, "panLavc")->isVisible(), !mp3Panel);
    QCOMPARE(descriptionLines(*m_form),
             (QStringList{QStringLiteral("The codec of the audio stream."),
                          QStringLiteral("Current Value: ") + acodec->itemText(entry)}));
    pick(acodec, 0); // back to "MP3"
    QVERIFY(child<QWidget>(*m_form, "panMP3")->isVisible());
    QVERIFY(!child<QWidget>(*m_form, "panLavc")->isVisible());
}

void TestOutputSettingsForm::encodeModeSwitchesQualityAndBitrate() {
    openDialog();
    auto* encodeTo = child<QComboBox>(*m_form, "cmbEncodeTo");
    // Two Down presses pass ABR and stop at CBR. Any mode other than VBR (index 0) hides the
    // quality box and its label and shows the bitrate box.
    pick(encodeTo, 2);
    QCOMPARE(m_choices->selected(SettingBox::EncodeTo), 2);
    QVERIFY(!child<QWidget>(*m_form, "cmbQuality")->isVisible());
    QVERIFY(!child<QWidget>(*m_form, "labQuality")->isVisible());
    QVERIFY(child<QWidget>(*m_form, "cmbBitrate")->isVisible());
    QVERIFY(child<QWidget>(*m_form, "labBitrate")->isVisible());
    QCOMPARE(descriptionLines(*m_form).value(1), QStringLiteral("Current Value: CBR"));
    pick(encodeTo, 0);
    QVERIFY(child<QWidget>(*m_form, "cmbQuality")->isVisible());
    QVERIFY(!child<QWidget>(*m_form, "cmbBitrate")->isVisible());
}

// The box is cleared and "2500" is typed one character at a time. After each key, the description
// pane and the stored text match what has been typed so far. The selected index stays -1 because
// none of "2", "25", "250" or "2500" equals a caption ("800" or "1000"). Backspace updates the
// description too.
void TestOutputSettingsForm::descriptionFollowsEachKeystroke() {
    openDialog();
    auto* vbitrate = child<QComboBox>(*m_form, "cmbVbitrate");
    vbitrate->setFocus();
    vbitrate->lineEdit()->clear();
    QString typed;
    for (const QChar c : QStringLiteral("2500")) {
        QTest::keyClicks(vbitrate, QString(c));
        typed += c;
        QCOMPARE(descriptionLines(*m_form),
                 (QStringList{QStringLiteral("Video bitrate in kbit/s."),
                              QStringLiteral("Current Value: ") + typed}));
        QCOMPARE(m_choices->text(SettingBox::Vbitrate), typed);
        QCOMPARE(m_choices->selected(SettingBox::Vbitrate), -1);
    }
    QCOMPARE(vbitrate->currentText(), QStringLiteral("2500"));
    QTest::keyClick(vbitrate, Qt::Key_Backspace);
    QCOMPARE(descriptionLines(*m_form).value(1), QStringLiteral("Current Value: 250"));
}

void TestOutputSettingsForm::descriptionFollowsTheFocus() {
    openDialog();
    // Focus alone switches the description to the focused box's section and current value, with no
    // key press.
    child<QComboBox>(*m_form, "cmbChannels")->setFocus();
    QCOMPARE(descriptionLines(*m_form), (QStringList{QStringLiteral("Number of audio channels."),
                                                     QStringLiteral("Current Value: Stereo")}));
    child<QComboBox>(*m_form, "cmbSrate")->setFocus();
    QCOMPARE(descriptionLines(*m_form), (QStringList{QStringLiteral("Audio samples per second."),
                                                     QStringLiteral("Current Value: 44100")}));
}

// Each row makes one control hold invalid text. The row gives the control's object name and the
// title and text expected in the information message.
void TestOutputSettingsForm::okReportsTheFirstFailingCheck_data() {
    QTest::addColumn<QString>("field"); // the control given a bad text
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("video bitrate") << "cmbVbitrate"
                                   << "Invalid Video Bitrate"
                                   << "The video bitrate is invalid.";
    QTest::newRow("width") << "edtWidth"
                           << "Invalid Width"
                           << "The output width is invalid.";
    QTest::newRow("height") << "edtHeight"
                            << "Invalid Height"
                            << "The output height is invalid.";
    QTest::newRow("sample rate") << "cmbSrate"
                                 << "Invalid Sample Rate"
                                 << "The sample rate is invalid.";
    QTest::newRow("audio bitrate") << "cmbAbitrate"
                                   << "Invalid Audio Bitrate"
                                   << "The Audio bitrate is invalid.";
}

void TestOutputSettingsForm::okReportsTheFirstFailingCheck() {
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, text);
    openDialog();
    // The setup lets each check be reached. With AC3 the audio bitrate box is shown, and the
    // manual size with valid 720 by 576 makes the width and height checks pass unless a row
    // targets them.
    pick(child<QComboBox>(*m_form, "cmbAcodec"), 1); // AC3: the audio bitrate box is visible
    QTest::mouseClick(child<QRadioButton>(*m_form, "rdbManualSize"), Qt::LeftButton);
    QCOMPARE(m_choices->sizeMode, SizeMode::ManualSize);
    QTest::keyClicks(child<QLineEdit>(*m_form, "edtWidth"), QStringLiteral("720"));
    QTest::keyClicks(child<QLineEdit>(*m_form, "edtHeight"), QStringLiteral("576"));

    auto* target = m_form->findChild<QWidget*>(field);
    auto* edit = qobject_cast<QLineEdit*>(target);
    // Editable combo boxes are typed into through their line edit, so focus and selectAll act on
    // the text. "12a" then replaces the whole text and is not a whole number.
    if (!edit)
        edit = qobject_cast<QComboBox*>(target)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12a"));
    // Focus leaves the edited control before OK, so the later focus comparison shows that the form
    // moved focus back to the failing control.
    child<QComboBox>(*m_form, "cmbVcodec")->setFocus();

    QTest::mouseClick(child<QPushButton>(*m_form, "btnOK"), Qt::LeftButton);
    // Only the first failing check is reported. The form stays open and gives focus to the control
    // that failed.
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].kind, FakePrompter::Kind::Information);
    QCOMPARE(m_prompter->messages[0].caption, title);
    QCOMPARE(m_prompter->messages[0].text, text);
    QVERIFY(m_form->isVisible());
    QCOMPARE(focusedControl(), target);
}

// Under MP2, 160 exceeds the limit of 128. The form shows one message, puts "128" into both the
// box and the choices, focuses the box and stays open. A second OK then passes without a new
// message and closes the form.
void TestOutputSettingsForm::okWithMp2AboveTheLimitSets128() {
    openDialog();
    pick(child<QComboBox>(*m_form, "cmbAcodec"), 2); // MP2
    auto* abitrate = child<QComboBox>(*m_form, "cmbAbitrate");
    abitrate->setFocus();
    abitrate->lineEdit()->selectAll();
    QTest::keyClicks(abitrate, QStringLiteral("160"));
    child<QComboBox>(*m_form, "cmbVcodec")->setFocus();

    QTest::mouseClick(child<QPushButton>(*m_form, "btnOK"), Qt::LeftButton);
    QCOMPARE(m_prompter->captions(), QStringList{QStringLiteral("Invalid Audio Bitrate")});
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral(
                                      "The maximum value of audio bitrate for MP2 codec is 128")});
    QVERIFY(m_form->isVisible());
    QCOMPARE(abitrate->currentText(), QStringLiteral("128"));
    QCOMPARE(m_choices->text(SettingBox::Abitrate), QStringLiteral("128"));
    QCOMPARE(focusedControl(), abitrate);
    QCOMPARE(descriptionLines(*m_form).value(1), QStringLiteral("Current Value: 128"));

    QTest::mouseClick(child<QPushButton>(*m_form, "btnOK"), Qt::LeftButton);
    QCOMPARE(m_prompter->messages.size(), 1);
    QVERIFY(!m_form->isVisible());
}

// The profile defaults pass every check. Select-size mode leaves the empty width and height
// unchecked.
void TestOutputSettingsForm::okWithValidChoicesCloses() {
    openDialog();
    QTest::mouseClick(child<QPushButton>(*m_form, "btnOK"), Qt::LeftButton);
    QVERIFY(m_prompter->messages.isEmpty());
    QVERIFY(!m_form->isVisible());
}

// Cancel restores the size mode and audio codec from when the dialog opened, in both the choices
// and the controls. On reopening, the panels match MP3 again.
void TestOutputSettingsForm::cancelPutsBackSizeModeAndAudioCodec() {
    openDialog();
    QTest::mouseClick(child<QRadioButton>(*m_form, "rdbManualSize"), Qt::LeftButton);
    pick(child<QComboBox>(*m_form, "cmbAcodec"), 1); // MP3 -> AC3
    QVERIFY(child<QWidget>(*m_form, "panLavc")->isVisible());

    QTest::mouseClick(child<QPushButton>(*m_form, "btnCancel"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(m_choices->sizeMode, SizeMode::SelectSize);
    QCOMPARE(m_choices->text(SettingBox::Acodec), QStringLiteral("MP3"));
    QVERIFY(child<QRadioButton>(*m_form, "rdbSelectSize")->isChecked());
    QCOMPARE(child<QComboBox>(*m_form, "cmbAcodec")->currentText(), QStringLiteral("MP3"));

    openDialog();
    QVERIFY(child<QWidget>(*m_form, "panMP3")->isVisible());
    QVERIFY(!child<QWidget>(*m_form, "panLavc")->isVisible());
}

void TestOutputSettingsForm::cancelPutsBackTypedTextsAndMatchingEntries() {
    // Open with a typed ABR/CBR bitrate and the CBR mode chosen.
    m_choices->chooseEntry(SettingBox::EncodeTo, 2);
    m_choices->typeText(SettingBox::Bitrate, QStringLiteral("128"));
    m_choices->typeText(SettingBox::Vbitrate, QStringLiteral("777"));
    // The choices are changed directly, and reloaded is emitted so the form re-reads them before
    // it opens.
    emit m_choices->reloaded();
    openDialog();
    // Inside the dialog, the bitrate moves to "192", the mode moves to VBR, and "9" is typed into
    // the video bitrate, making it "7779". Cancel must undo all three.
    pick(child<QComboBox>(*m_form, "cmbBitrate"), 1);
    pick(child<QComboBox>(*m_form, "cmbEncodeTo"), 0);
    auto* vbitrate = child<QComboBox>(*m_form, "cmbVbitrate");
    vbitrate->setFocus();
    QTest::keyClicks(vbitrate, QStringLiteral("9"));
    QTest::keyClick(m_form, Qt::Key_Escape); // Escape is Cancel

    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_choices->selected(SettingBox::EncodeTo), 2);
    // isVisibleTo is measured against the form because the form is now hidden, which would make
    // isVisible false for every control.
    QVERIFY(child<QWidget>(*m_form, "cmbBitrate")->isVisibleTo(m_form));
    QVERIFY(!child<QWidget>(*m_form, "cmbQuality")->isVisibleTo(m_form));
    // The restored text selects the entry of that caption...
    QCOMPARE(m_choices->text(SettingBox::Bitrate), QStringLiteral("128"));
    QCOMPARE(m_choices->selected(SettingBox::Bitrate), 0);
    QCOMPARE(child<QComboBox>(*m_form, "cmbBitrate")->currentIndex(), 0);
    // ... or none when no caption matches.
    QCOMPARE(m_choices->text(SettingBox::Vbitrate), QStringLiteral("777"));
    QCOMPARE(m_choices->selected(SettingBox::Vbitrate), -1);
    QCOMPARE(vbitrate->currentText(), QStringLiteral("777"));
}

// Closing with the window's close box keeps the edits and runs no checks. The invalid sample rate
// "bad" is stored as typed, no message is shown, and the main window is enabled again.
void TestOutputSettingsForm::closeBoxKeepsTheEdits() {
    openDialog();
    QTest::mouseClick(child<QRadioButton>(*m_form, "rdbManualSize"), Qt::LeftButton);
    pick(child<QComboBox>(*m_form, "cmbAcodec"), 3); // PCM
    auto* srate = child<QComboBox>(*m_form, "cmbSrate");
    srate->setFocus();
    srate->lineEdit()->selectAll();
    QTest::keyClicks(srate, QStringLiteral("bad")); // not checked by the close box
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_prompter->messages.isEmpty());
    QVERIFY(m_main->isEnabled());
    QCOMPARE(m_choices->sizeMode, SizeMode::ManualSize);
    QCOMPARE(m_choices->text(SettingBox::Acodec), QStringLiteral("PCM"));
    QCOMPARE(m_choices->text(SettingBox::Srate), QStringLiteral("bad"));
}

void TestOutputSettingsForm::disablesTheMainWindowWhileShown() {
    QVERIFY(m_main->isEnabled());
    openDialog();
    QVERIFY(!m_main->isEnabled());
    QVERIFY(m_form->isEnabled()); // no child of the main window, so it stays usable
    const QPoint offset = m_form->frameGeometry().center() - m_main->frameGeometry().center();
    // A tolerance of two pixels allows for rounding when a centre is computed from odd sizes.
    QVERIFY2(offset.manhattanLength() <= 2, "centred on the main window");
    // The main window is enabled again whether the form closes through OK or through Cancel.
    QTest::mouseClick(child<QPushButton>(*m_form, "btnOK"), Qt::LeftButton);
    QVERIFY(m_main->isEnabled());
    openDialog();
    QVERIFY(!m_main->isEnabled());
    QTest::mouseClick(child<QPushButton>(*m_form, "btnCancel"), Qt::LeftButton);
    QVERIFY(m_main->isEnabled());
}

// QTEST_MAIN creates the QApplication that the widgets need and runs each private slot as a test.
QTEST_MAIN(TestOutputSettingsForm)
#include "test_outputSettingsForm.moc"
