/*
 * A fixed-size dialog that edits an EncodingChoices model through one combo box per SettingBox
 * plus the output size controls. The constructor builds, places, orders and wires the controls,
 * then fills them from the model. User actions write straight into the model, while showChoices
 * rewrites every control from it with m_showingChoices set so those writes are suppressed.
 * aboutToShow snapshots the model and reject restores it, so Cancel undoes edits. OK accepts only
 * when CheckOutputSettings reports no failure.
 */
#include "gui/profiles/outputSettingsForm.h"

#include "core/base/prompter.h"
#include "core/profiles/outputSettingsRules.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QWindow>

namespace {

// Pixel layout: each row is RowHeight tall, with the label at LabelX, the box at BoxX and the unit
// label at UnitX.
constexpr int ClientWidth = 413;
constexpr int ClientHeight = 473;
constexpr int PanelWidth = 377; // both audio panels lie on the same spot
constexpr int RowHeight = 22;
constexpr int LabelX = 12;
constexpr int BoxX = 122;
constexpr int BoxWidth = 220;
constexpr int UnitX = 348;

// Indexed by SettingBox value, so the order must follow the enum; box i gets name i.
const char* const BoxNames[SettingBoxCount] = {
    "cmbVcodec",  "cmbVideoSize", "cmbVbitrate", "cmbAspect", "cmbAcodec",  "cmbEncodeTo",
    "cmbQuality", "cmbBitrate",   "cmbAbitrate", "cmbSrate",  "cmbChannels"};

// Vertical centring lines the label's text up with the box beside it in a RowHeight row.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// Every step uses the controls createControls made; showChoices then does the first fill from the
// model.
TopSettingForm::TopSettingForm(EncodingChoices& choices, Prompter& prompter, QWidget* mainWindow)
    : OwnedDialog(mainWindow), m_choices(choices), m_prompter(prompter) {
    setObjectName(QStringLiteral("opSettingForm"));
    setWindowTitle(QStringLiteral("Output Settings"));
    setFixedSize(ClientWidth, ClientHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    createControls();
    placeControls();
    setTabOrderOfControls();
    connectControls();
    showChoices();
}

void TopSettingForm::createControls() {
    for (int i = 0; i < SettingBoxCount; ++i) {
        const auto b = static_cast<SettingBox>(i);
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(BoxNames[i]));
        // The section the box reads its description from; the user never sees it.
        box->setProperty("section", EncodingChoices::sectionName(b));
        if (EncodingChoices::isEditable(b)) {
            box->setEditable(true);
            // Typed text stays as typed: no completion into a longer entry and
            // no typed value added to the list.
            box->setCompleter(nullptr);
            box->setInsertPolicy(QComboBox::NoInsert);
            // Focus lands on an editable box's line edit rather than on the combo, so the filter
            // goes on both for eventFilter to catch either.
            box->lineEdit()->installEventFilter(this);
        }
        box->installEventFilter(this);
        m_boxes[i] = box;
    }

    m_labVcodec = makeLabel(this, "labVcodec", QStringLiteral("Video Codec: "));
    m_labVbitrate = makeLabel(this, "labVbitrate", QStringLiteral("Video Bitrate:"));
    m_labVbitrateUnit = makeLabel(this, "labVbitrateUnit", QStringLiteral("kbit"));
    m_labAspect = makeLabel(this, "labAspect", QStringLiteral("Aspect:"));

    m_gpbOutputSize = new QGroupBox(QStringLiteral("Output Size"), this);
    m_gpbOutputSize->setObjectName(QStringLiteral("gpbOutputSize"));
    m_rdbSelectSize = new QRadioButton(m_gpbOutputSize);
    m_rdbSelectSize->setObjectName(QStringLiteral("rdbSelectSize"));
    m_rdbSelectSize->setChecked(true);
    // Reparented into the group box, so placeControls gives it coordinates relative to the group
    // box.
    settingBox(SettingBox::VideoSize)->setParent(m_gpbOutputSize);
    m_rdbManualSize = new QRadioButton(QStringLiteral("Manual"), m_gpbOutputSize);
    m_rdbManualSize->setObjectName(QStringLiteral("rdbManualSize"));
    m_labWidth = makeLabel(m_gpbOutputSize, "labWidth", QStringLiteral("Width:"));
    m_edtWidth = new QLineEdit(m_gpbOutputSize);
    m_edtWidth->setObjectName(QStringLiteral("edtWidth"));
    m_labHeight = makeLabel(m_gpbOutputSize, "labHeight", QStringLiteral("Height:"));
    m_edtHeight = new QLineEdit(m_gpbOutputSize);
    m_edtHeight->setObjectName(QStringLiteral("edtHeight"));

    m_labAcodec = makeLabel(this, "labAcodec", QStringLiteral("Audio Codec:"));

    m_panLavc = new QWidget(this);
    m_panLavc->setObjectName(QStringLiteral("panLavc"));
    m_labAbitrate = makeLabel(m_panLavc, "labAbitrate", QStringLiteral("Audio Bitrate:"));
    // The audio boxes are reparented into their panels, so hiding a panel hides its boxes with it.
    settingBox(SettingBox::Abitrate)->setParent(m_panLavc);
    m_labAbitrateUnit = makeLabel(m_panLavc, "labAbitrateUnit", QStringLiteral("Kbps"));

    m_panMP3 = new QWidget(this);
    m_panMP3->setObjectName(QStringLiteral("panMP3"));
    m_labEncodeTo = makeLabel(m_panMP3, "labEncodeTo", QStringLiteral("Encode To:"));
    settingBox(SettingBox::EncodeTo)->setParent(m_panMP3);
    m_labQuality = makeLabel(m_panMP3, "labQuality", QStringLiteral("Quality:"));
    settingBox(SettingBox::Quality)->setParent(m_panMP3);
    m_labBitrate = makeLabel(m_panMP3, "labBitrate", QStringLiteral("Bitrate:"));
    settingBox(SettingBox::Bitrate)->setParent(m_panMP3);

    m_labChannels = makeLabel(this, "labChannels", QStringLiteral("Channels:"));
    m_labSrate = makeLabel(this, "labSrate", QStringLiteral("Sample Rate:"));
    m_labSrateUnit = makeLabel(this, "labSrateUnit", QStringLiteral("HZ"));

    m_gpbDescription = new QGroupBox(QStringLiteral("Decription"), this);
    m_gpbDescription->setObjectName(QStringLiteral("gpbDescription"));
    m_memDescription = new QPlainTextEdit(m_gpbDescription);
    m_memDescription->setObjectName(QStringLiteral("memDescription"));
    m_memDescription->setReadOnly(true);
    m_memDescription->setFrameShape(QFrame::NoFrame);
    // Read-only yet reachable by Tab, so it can be scrolled from the keyboard; setTabChangesFocus
    // lets Tab move on instead of staying in it.
    m_memDescription->setFocusPolicy(Qt::StrongFocus);
    m_memDescription->setTabChangesFocus(true);
    // Base takes the Window colour so the description blends into the dialog instead of looking
    // like an input field.
    QPalette dialogColoured = m_memDescription->palette();
    dialogColoured.setColor(QPalette::Base, dialogColoured.color(QPalette::Window));
    m_memDescription->setPalette(dialogColoured);

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
}

void TopSettingForm::placeControls() {
    // Example: a label at 12 gets width 122 - 12 - 4 = 106, the box spans 122 to 342, and a unit
    // label starts at 348 with width 413 - 348 - 4 = 61.
    auto row = [](QWidget* label, QWidget* box, int y, QWidget* unit = nullptr) {
        label->setGeometry(LabelX, y, BoxX - LabelX - 4, RowHeight);
        box->setGeometry(BoxX, y, BoxWidth, RowHeight);
        if (unit)
            unit->setGeometry(UnitX, y, ClientWidth - UnitX - 4, RowHeight);
    };
    row(m_labVcodec, settingBox(SettingBox::Vcodec), 12);
    row(m_labVbitrate, settingBox(SettingBox::Vbitrate), 42, m_labVbitrateUnit);
    row(m_labAspect, settingBox(SettingBox::Aspect), 72);

    m_gpbOutputSize->setGeometry(LabelX, 100, 389, 86);
    m_rdbSelectSize->setGeometry(12, 24, 20, RowHeight);
    settingBox(SettingBox::VideoSize)->setGeometry(36, 24, 244, RowHeight);
    m_rdbManualSize->setGeometry(12, 54, 76, RowHeight);
    m_labWidth->setGeometry(92, 54, 46, RowHeight);
    m_edtWidth->setGeometry(138, 54, 70, RowHeight);
    m_labHeight->setGeometry(222, 54, 50, RowHeight);
    m_edtHeight->setGeometry(272, 54, 70, RowHeight);

    row(m_labAcodec, settingBox(SettingBox::Acodec), 196);

    // The two audio panels share one spot; only one is ever visible.
    const int panelY = 226;
    m_panLavc->setGeometry(LabelX, panelY, PanelWidth, 54);
    m_panMP3->setGeometry(LabelX, panelY, PanelWidth, 54);
    // Panel children use panel coordinates, and the panel sits at LabelX, so offsets subtract 12.
    // The box goes at 110, and the unit label at 336 with width 377 - 336 = 41.
    const int inBoxX = BoxX - LabelX;
    m_labAbitrate->setGeometry(0, 0, inBoxX - 4, RowHeight);
    settingBox(SettingBox::Abitrate)->setGeometry(inBoxX, 0, BoxWidth, RowHeight);
    m_labAbitrateUnit->setGeometry(UnitX - LabelX, 0, PanelWidth - (UnitX - LabelX), RowHeight);
    m_labEncodeTo->setGeometry(0, 0, inBoxX - 4, RowHeight);
    settingBox(SettingBox::EncodeTo)->setGeometry(inBoxX, 0, BoxWidth, RowHeight);
    // Quality and bitrate share the spot below "Encode To:".
    m_labQuality->setGeometry(0, 30, inBoxX - 4, RowHeight);
    settingBox(SettingBox::Quality)->setGeometry(inBoxX, 30, BoxWidth, RowHeight);
    m_labBitrate->setGeometry(0, 30, inBoxX - 4, RowHeight);
    settingBox(SettingBox::Bitrate)->setGeometry(inBoxX, 30, BoxWidth, RowHeight);

    row(m_labChannels, settingBox(SettingBox::Channels), 286);
    row(m_labSrate, settingBox(SettingBox::Srate), 316, m_labSrateUnit);

    m_gpbDescription->setGeometry(LabelX, 346, 389, 88);
    m_memDescription->setGeometry(10, 20, 369, 62);

    m_btnOK->setGeometry(222, 441, 86, 26);
    m_btnCancel->setGeometry(315, 441, 86, 26);
}

void TopSettingForm::setTabOrderOfControls() {
    const QList<QWidget*> order{settingBox(SettingBox::Vcodec),
                                settingBox(SettingBox::Vbitrate),
                                settingBox(SettingBox::Aspect),
                                m_rdbSelectSize,
                                settingBox(SettingBox::VideoSize),
                                m_rdbManualSize,
                                m_edtWidth,
                                m_edtHeight,
                                settingBox(SettingBox::Acodec),
                                settingBox(SettingBox::Abitrate),
                                settingBox(SettingBox::EncodeTo),
                                settingBox(SettingBox::Quality),
                                settingBox(SettingBox::Bitrate),
                                settingBox(SettingBox::Channels),
                                settingBox(SettingBox::Srate),
                                m_memDescription,
                                m_btnOK,
                                m_btnCancel};
    // Starting at 1 chains each control to the one before it, so n controls give n - 1 setTabOrder
    // calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TopSettingForm::connectControls() {
    for (int i = 0; i < SettingBoxCount; ++i) {
        const auto b = static_cast<SettingBox>(i);
        QComboBox* box = m_boxes[i];
        // activated fires only when the user picks an entry. chooseEntry updates the model before
        // boxChanged reads it for visibility and description.
        connect(box, &QComboBox::activated, this, [this, b](int index) {
            if (m_showingChoices)
                return;
            m_choices.chooseEntry(b, index);
            boxChanged(b);
        });
        // textEdited fires only for user edits, not for setEditText, so filling the box from the
        // model does not echo back.
        if (EncodingChoices::isEditable(b))
            connect(box->lineEdit(), &QLineEdit::textEdited, this,
                    [this, b](const QString& text) { boxTyped(b, text); });
    }
    // Radio buttons sharing a parent are auto-exclusive, so watching the select-size button covers
    // both modes.
    connect(m_rdbSelectSize, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_showingChoices)
            m_choices.sizeMode = on ? SizeMode::SelectSize : SizeMode::ManualSize;
    });
    connect(m_edtWidth, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_choices.width = text; });
    connect(m_edtHeight, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_choices.height = text; });
    connect(m_btnOK, &QPushButton::clicked, this, &TopSettingForm::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TopSettingForm::reject);
    // Any reload of the model refills every control through the same path as construction.
    connect(&m_choices, &EncodingChoices::reloaded, this, &TopSettingForm::showChoices);
    // A load ends with the reactions of "Audio Codec" and then "MP3 Encode",
    // so the latter's description is the one left on show.
    connect(&m_choices, &EncodingChoices::profileLoaded, this,
            [this] { refreshDescription(SettingBox::EncodeTo); });
}

void TopSettingForm::showChoices() {
    // The boxes are also silenced by signal blockers below, but the radio buttons are not, so this
    // flag keeps their toggling from being written back as a user edit.
    m_showingChoices = true;
    for (int i = 0; i < SettingBoxCount; ++i) {
        const auto b = static_cast<SettingBox>(i);
        QComboBox* box = m_boxes[i];
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(m_choices.box(b).entries);
        // Setting the index replaces an editable box's text with that entry's caption, so the
        // model's own text is set afterwards and wins.
        box->setCurrentIndex(m_choices.selected(b));
        if (box->isEditable())
            box->setEditText(m_choices.text(b));
        // The list may be wider than the box, so long captions show whole there.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 8);
    }
    // Both buttons are set explicitly rather than relying on auto-exclusive toggling.
    m_rdbSelectSize->setChecked(m_choices.sizeMode == SizeMode::SelectSize);
    m_rdbManualSize->setChecked(m_choices.sizeMode == SizeMode::ManualSize);
    m_edtWidth->setText(m_choices.width);
    m_edtHeight->setText(m_choices.height);
    applyVisibilityRules();
    m_showingChoices = false;
}

void TopSettingForm::applyVisibilityRules() {
    // The audio codec text decides which of the two panels is shown; exactly one is visible.
    const bool mp3 = ShowsMp3Panel(m_choices.text(SettingBox::Acodec));
    m_panMP3->setVisible(mp3);
    m_panLavc->setVisible(!mp3);
    // The encode-to selection chooses between the quality and bitrate rows, which occupy the same
    // spot.
    const bool quality = ShowsQuality(m_choices.selected(SettingBox::EncodeTo));
    m_labQuality->setVisible(quality);
    settingBox(SettingBox::Quality)->setVisible(quality);
    m_labBitrate->setVisible(!quality);
    settingBox(SettingBox::Bitrate)->setVisible(!quality);
}

void TopSettingForm::refreshDescription(SettingBox b) {
    m_memDescription->setPlainText(m_choices.description(b).join(QLatin1Char('\n')));
}

void TopSettingForm::boxChanged(SettingBox b) {
    // Only these two boxes drive visibility; any other change just refreshes the description.
    if (b == SettingBox::Acodec || b == SettingBox::EncodeTo)
        applyVisibilityRules();
    refreshDescription(b);
}

void TopSettingForm::boxTyped(SettingBox b, const QString& text) {
    m_choices.typeText(b, text);
    // Typing leaves no entry selected; show that in the box too, keeping the
    // text and the caret where the user has them.
    QComboBox* box = settingBox(b);
    // Both the combo and its line edit are silenced, so clearing the index is not taken as another
    // user choice or edit.
    if (box->currentIndex() != -1) {
        QLineEdit* edit = box->lineEdit();
        const int caret = edit->cursorPosition();
        const QSignalBlocker quietBox(box);
        const QSignalBlocker quietEdit(edit);
        box->setCurrentIndex(-1);
        box->setEditText(text);
        edit->setCursorPosition(caret);
    }
    refreshDescription(b);
}

// Translates the field named by a failed check into the control that edits it.
QWidget* TopSettingForm::fieldWidget(int field) const {
    switch (static_cast<SettingsField>(field)) {
    case SettingsField::Vbitrate:
        return settingBox(SettingBox::Vbitrate);
    case SettingsField::Width:
        return m_edtWidth;
    case SettingsField::Height:
        return m_edtHeight;
    case SettingsField::Srate:
        return settingBox(SettingBox::Srate);
    case SettingsField::Abitrate:
        return settingBox(SettingBox::Abitrate);
    }
    return nullptr;
}

void TopSettingForm::btnOKClick() {
    // An empty result means every setting passed, and the dialog closes accepted with the model as
    // edited.
    const auto failure = CheckOutputSettings(m_choices);
    if (!failure) {
        accept();
        return;
    }
    m_prompter.information(failure->title, failure->text);
    // A failure may carry a corrected audio bitrate. It is written into the model, then shown in
    // the box without signals, and its description is refreshed.
    if (!failure->correctedAudioBitrate.isEmpty()) {
        m_choices.putText(SettingBox::Abitrate, failure->correctedAudioBitrate);
        QComboBox* box = settingBox(SettingBox::Abitrate);
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(m_choices.selected(SettingBox::Abitrate));
        box->setEditText(m_choices.text(SettingBox::Abitrate));
        refreshDescription(SettingBox::Abitrate);
    }
    // A box on the hidden audio panel cannot take the focus; the message has been shown anyway.
    if (QWidget* target = fieldWidget(static_cast<int>(failure->focus)); target->isVisibleTo(this))
        target->setFocus(Qt::OtherFocusReason);
}

// Restores the snapshot taken in aboutToShow after the dialog closes, undoing every edit made
// since it was shown.
void TopSettingForm::reject() {
    QDialog::reject();
    m_saved.restoreInto(m_choices);
}

// Must run before each showing, so Cancel restores the model as it was when the dialog opened.
void TopSettingForm::aboutToShow() {
    m_saved = SavedSettings::take(m_choices);
}

// Focusing a box or its line edit shows that box's description, so the description follows
// keyboard focus as well as changed values. The event is always passed on, never consumed.
bool TopSettingForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < SettingBoxCount; ++i)
            if (watched == m_boxes[i] ||
                (m_boxes[i]->isEditable() && watched == m_boxes[i]->lineEdit()))
                refreshDescription(static_cast<SettingBox>(i));
    }
    return QDialog::eventFilter(watched, event);
}
