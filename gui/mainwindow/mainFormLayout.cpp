// Building the main window's controls, one area at a time.
#include "gui/mainwindow/mainForm.h"

#include "core/tasks/taskEditor.h"
#include "core/tasks/taskListModel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Makes one tool bar button whose tool tip, status tip and accessible name all carry the same
// hint. createShortcuts runs later in the constructor, and ButtonShortcut appends the keys to this
// tool tip and takes this status tip as its action's text, so the hint must be set here first.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint,
                        const QString& picture) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setAccessibleName(hint);
    // QIcon greys the picture by itself for the disabled state.
    button->setIcon(QIcon(QStringLiteral(":/icons/") + picture + QStringLiteral(".svg")));
    // The icon is drawn at the bar's 48 by 48; the fixed 56 by 54 size leaves room around it, so
    // every button takes the same space.
    button->setIconSize(QSize(48, 48));
    button->setFixedSize(56, 54);
    button->setAutoRaise(true);
    // Reached with Tab, never taken from the list by a mouse click.
    button->setFocusPolicy(Qt::TabFocus);
    // Each button goes after the one before, so the order of the calls in createToolBar is the
    // order on the bar.
    bar->addWidget(button);
    return button;
}

// Without a name the label keeps an empty object name.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// The icon comes from the same resource folder as the tool buttons, drawn at 16 pixels; each
// button is at least 84 pixels wide.
QPushButton* pictureButton(const QString& text, const char* name, const QString& picture,
                           QWidget* parent) {
    auto* button = new QPushButton(
        QIcon(QStringLiteral(":/icons/") + picture + QStringLiteral(".svg")), text, parent);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(16, 16));
    button->setMinimumWidth(84);
    return button;
}

} // namespace

// The bar is fixed at the top; with its toggle action hidden, the window offers no menu item that
// could hide it.
void TMainForm::createToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbMain"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(75);
    bar->setContentsMargins(5, 5, 5, 5);
    bar->setIconSize(QSize(48, 48));
    bar->toggleViewAction()->setVisible(false);
    // Separators split the bar into groups: adding, editing the list, start and stop, settings,
    // and about and help.
    m_tbtnAddFile = toolButton(bar, "tbtnAddFile", QStringLiteral("Add Video Files"),
                               QStringLiteral("addFile"));
    m_tbtnAddDir =
        toolButton(bar, "tbtnAddDir", QStringLiteral("Add Directory"), QStringLiteral("addDir"));
    bar->addSeparator();
    m_tbtnUp = toolButton(bar, "tbtnUp", QStringLiteral("Move Up"), QStringLiteral("up"));
    m_tbtnDown = toolButton(bar, "tbtnDown", QStringLiteral("Move Down"), QStringLiteral("down"));
    m_tbtnRemove =
        toolButton(bar, "tbtnRemove", QStringLiteral("Remove"), QStringLiteral("remove"));
    m_tbtnClear = toolButton(bar, "tbtnClear", QStringLiteral("Clear"), QStringLiteral("clear"));
    bar->addSeparator();
    m_tbtnStart = toolButton(bar, "tbtnStart", QStringLiteral("Start"), QStringLiteral("start"));
    m_tbtnStop = toolButton(bar, "tbtnStop", QStringLiteral("Stop"), QStringLiteral("stop"));
    bar->addSeparator();
    m_tbtnSetting = toolButton(bar, "tbtnSetting", QStringLiteral("General Settings"),
                               QStringLiteral("setting"));
    bar->addSeparator();
    m_tbtnAbout = toolButton(bar, "tbtnAbout", QStringLiteral("About"), QStringLiteral("about"));
    m_tbtnHelp = toolButton(bar, "tbtnHelp", QStringLiteral("Help"), QStringLiteral("help"));
    addToolBar(Qt::TopToolBarArea, bar);
}

// The holder gives the list 10 pixels on each side.
QWidget* TMainForm::createTaskList() {
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("panTaskList"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(10, 0, 10, 0);

    m_ltvTask = new QTreeView(holder);
    m_ltvTask->setObjectName(QStringLiteral("ltvTask"));
    // The view shows the model itself, so view rows are model rows, which selectedRows and
    // setSelectedRows rely on.
    m_ltvTask->setModel(m_model);
    // No tree decoration or expanding: the model is shown as a flat list.
    m_ltvTask->setRootIsDecorated(false);
    m_ltvTask->setItemsExpandable(false);
    m_ltvTask->setUniformRowHeights(true);
    m_ltvTask->setAllColumnsShowFocus(true);
    // Several whole rows can be picked with Shift and Ctrl; selectedRows reports them one flag per
    // row.
    m_ltvTask->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ltvTask->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ltvTask->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting off, the rows show in the model's own order.
    m_ltvTask->setSortingEnabled(false);
    // The view only emits customContextMenuRequested, which connectCommands turns into the ppmTask
    // pop-up.
    m_ltvTask->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ltvTask->setTextElideMode(Qt::ElideMiddle); // keeps the file name of a long path visible
    // Rows are dragged to a new place in the join order; the model moves them.
    // Files dragged in from outside pass through to the window's drop.
    m_ltvTask->setDragEnabled(true);
    m_ltvTask->setAcceptDrops(true);
    m_ltvTask->setDragDropMode(QAbstractItemView::InternalMove);
    m_ltvTask->setDefaultDropAction(Qt::MoveAction);
    m_ltvTask->setDragDropOverwriteMode(false);
    m_ltvTask->setDropIndicatorShown(true);
    QHeaderView* header = m_ltvTask->header();
    header->setObjectName(QStringLiteral("ltvTaskHeader"));
    // Header clicks neither sort nor select, and the sections stay in place.
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    // applyColumnWidths widens the last column to the list's edge itself, so the header must not
    // stretch it too.
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    // The header's own background colour, also when no style sheet is applied.
    QPalette palette = header->palette();
    palette.setColor(QPalette::Button, QColor(243, 243, 243));
    palette.setColor(QPalette::Window, QColor(243, 243, 243));
    header->setPalette(palette);
    // The filter gets the list's Resize and KeyPress events: the first drive column rescaling and
    // banner placement, the second Backspace and Delete.
    m_ltvTask->installEventFilter(this);
    layout->addWidget(m_ltvTask);
    return holder;
}

// Must run after createTaskList, since the banner is a child of m_ltvTask itself, not of its
// viewport, so placeBanner can cover the list's whole rect.
void TMainForm::createBanner() {
    // Laid over the top left of the list until the first file is added.
    m_panltvTask = new QFrame(m_ltvTask);
    m_panltvTask->setObjectName(QStringLiteral("panltvTask"));
    m_panltvTask->setFrameShape(QFrame::Panel);
    m_panltvTask->setFrameShadow(QFrame::Sunken);
    // Fills its own background, so the empty list does not show through.
    m_panltvTask->setAutoFillBackground(true);
    // The designed 768 by 354; placeBanner resizes it to the list at each list Resize and measures
    // the link's shift from this same size.
    m_panltvTask->setGeometry(0, 0, 768, 354);

    auto* picture = new QLabel(m_panltvTask);
    picture->setObjectName(QStringLiteral("imgBanner"));
    picture->setPixmap(QIcon(QStringLiteral(":/images/banner.svg")).pixmap(150, 150));
    picture->setGeometry(40, 40, 150, 150);

    m_labProgramName = label(m_info.programName, m_panltvTask, "labProgramName");
    m_labProgramName->setGeometry(220, 42, 500, 44);
    auto* heading = label(QStringLiteral("Getting Start:"), m_panltvTask, "labGettingStart");
    heading->setGeometry(222, 104, 500, 24);
    const QString steps[] = {QStringLiteral("1. Add multiple videos to the Task List."),
                             QStringLiteral("2. Select a profile and output path."),
                             QStringLiteral("3. Click on the \"Start\" button.")};
    const char* stepNames[] = {"labStep1", "labStep2", "labStep3"};
    // Three step labels 30 pixels apart, at y 140, 170 and 200.
    for (int i = 0; i < 3; ++i)
        label(steps[i], m_panltvTask, stepNames[i])->setGeometry(240, 140 + 30 * i, 500, 22);

    m_labCompany = label(m_info.companyName + QStringLiteral("  ") + m_info.webAddress,
                         m_panltvTask, "labCompany");
    m_labCompany->setCursor(Qt::PointingHandCursor);
    m_labCompany->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The same rectangle placeBanner starts from; it moves the link by how far the banner grew
    // past 768 by 354, e.g. a 900 by 400 banner puts it at 400, 368.
    m_labCompany->setGeometry(268, 322, 490, 20);
    m_labCompany->setToolTip(m_info.webAddress);
    // A left release on it reaches eventFilter, which emits makerPageRequested.
    m_labCompany->installEventFilter(this);
    // The list's header and viewport are its children from before, so without this the banner
    // could be drawn under them.
    m_panltvTask->raise();
}

QWidget* TMainForm::createBottomArea() {
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("panBottom"));
    // The bottom row is fixed at 77 pixels; extra height goes to the task list, which has stretch
    // 1 in the central layout.
    bottom->setFixedHeight(77);
    auto* layout = new QHBoxLayout(bottom);
    // At the designed width of 798 this leaves the panels their 607 pixels.
    layout->setContentsMargins(10, 4, 3, 4);
    layout->setSpacing(0);
    // The profile row and the progress panel share one place, which takes
    // every pixel the logo does not need. Sharing one cell, they never ask
    // for the room of both, not even for the moment both are visible while
    // they are swapped, so a swap cannot widen the window.
    auto* panels = new QWidget(bottom);
    panels->setObjectName(QStringLiteral("panBottomPanels"));
    auto* shared = new QGridLayout(panels);
    shared->setContentsMargins(0, 0, 0, 0);
    m_panBottomCenter = createProfilePanel();
    m_panBottomLeft = createProgressPanel();
    // Both panels sit in cell 0,0; the constructor hides panBottomLeft until a job runs, so at
    // start only the profile row shows.
    shared->addWidget(m_panBottomCenter, 0, 0);
    shared->addWidget(m_panBottomLeft, 0, 0);
    // Stretch 1 gives the shared panels every pixel of width the fixed-width logo leaves.
    layout->addWidget(panels, 1);
    layout->addWidget(createLogoPanel());
    return bottom;
}

QFrame* TMainForm::createProfilePanel() {
    // Made with the window as parent; adding it to the shared grid reparents it to
    // panBottomPanels.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panBottomCenter"));
    panel->resize(607, panel->height()); // its designed width; the layout widens it with the window
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 2, 8, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    m_cmbProfile = new QComboBox(panel);
    m_cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    m_cmbProfile->setEditable(false); // a choice from the list only
    // The ampersands give Alt mnemonics: Alt+S, Alt+B and Alt+O.
    m_bbtnSetting =
        pictureButton(QStringLiteral("&Setting"), "bbtnSetting", QStringLiteral("setting"), panel);
    m_edtOutputFile = new QLineEdit(panel);
    m_edtOutputFile->setObjectName(QStringLiteral("edtOutputFile"));
    m_bbtnBrowser =
        pictureButton(QStringLiteral("&Browser"), "bbtnBrowser", QStringLiteral("folder"), panel);
    m_bbtnOpen = pictureButton(QStringLiteral("&Open"), "bbtnOpen", QStringLiteral("open"), panel);

    auto* profileLabel = label(QStringLiteral("Profile:"), panel, "labProfile");
    profileLabel->setBuddy(m_cmbProfile);
    auto* outputLabel = label(QStringLiteral("Output File:"), panel, "labOutputFile");
    outputLabel->setBuddy(m_edtOutputFile);
    grid->addWidget(profileLabel, 0, 0);
    // The combo box spans columns 1 and 2, so the Setting button lines up above Open, while the
    // output box in column 1 leaves column 2 to Browser.
    grid->addWidget(m_cmbProfile, 0, 1, 1, 2);
    grid->addWidget(m_bbtnSetting, 0, 3);
    grid->addWidget(outputLabel, 1, 0);
    grid->addWidget(m_edtOutputFile, 1, 1);
    grid->addWidget(m_bbtnBrowser, 1, 2);
    grid->addWidget(m_bbtnOpen, 1, 3);
    // Column 1, the combo box and output box, takes all extra width as the window widens.
    grid->setColumnStretch(1, 1);
    return panel;
}

QFrame* TMainForm::createProgressPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panBottomLeft"));
    panel->resize(607, panel->height());
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 8, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    m_labProcessTitle = label(QStringLiteral("Converting:"), panel, "labProcessTitle");
    m_labConvertingFile = label(QStringLiteral("No File"), panel, "labConvertingFile");
    // Plain text, so a file name containing markup characters shows as written.
    m_labConvertingFile->setTextFormat(Qt::PlainText);
    // A long file name is cut at the panel's edge; it must not widen the window.
    m_labConvertingFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pgbCurrent = new QProgressBar(panel);
    m_pgbCurrent->setObjectName(QStringLiteral("pgbCurrent"));
    m_labCurProgress = label(QStringLiteral("0%"), panel, "labCurProgress");
    m_pgbTotal = new QProgressBar(panel);
    m_pgbTotal->setObjectName(QStringLiteral("pgbTotal"));
    m_labTotalProgress = label(QStringLiteral("0%"), panel, "labTotalProgress");
    m_labElapsed = label(QStringLiteral("00:00:00"), panel, "labElapsed");
    m_labRemaining = label(QStringLiteral("00:00:00"), panel, "labRemaining");
    // The bars take whole percents from 0 to 100; their own text is hidden, since the percent
    // labels beside them show it.
    for (QProgressBar* bar : {m_pgbCurrent, m_pgbTotal}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(14);
    }
    for (QLabel* percent : {m_labCurProgress, m_labTotalProgress}) {
        // A minimum width keeps column 2, and so the bars, from changing width as the text grows
        // from 0% to 100%, as long as it fits 36 pixels.
        percent->setMinimumWidth(36);
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    grid->addWidget(m_labProcessTitle, 0, 0);
    // The file label spans the bar and percent columns; the elapsed and remaining times sit in
    // columns 3 and 4 of rows 1 and 2.
    grid->addWidget(m_labConvertingFile, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Current Progress:"), panel, "labCurrentTitle"), 1, 0);
    grid->addWidget(m_pgbCurrent, 1, 1);
    grid->addWidget(m_labCurProgress, 1, 2);
    grid->addWidget(label(QStringLiteral("Total Progress:"), panel, "labTotalTitle"), 2, 0);
    grid->addWidget(m_pgbTotal, 2, 1);
    grid->addWidget(m_labTotalProgress, 2, 2);
    grid->addWidget(label(QStringLiteral("Time Elapsed:"), panel, "labElapsedTitle"), 1, 3);
    grid->addWidget(m_labElapsed, 1, 4);
    grid->addWidget(label(QStringLiteral("Time Remaining:"), panel, "labRemainingTitle"), 2, 3);
    grid->addWidget(m_labRemaining, 2, 4);
    // As in the profile row, column 1, here the bars, takes the extra width.
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget* TMainForm::createLogoPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panLogo"));
    // The 178 pixels are the part of the designed width that the panels do not get: 798 minus
    // margins of 10 and 3 minus 178 leaves 607.
    panel->setFixedWidth(178);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_Image1 = new QLabel(panel);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    // Drawn at 170 by 64, so it fits inside the 178 wide panel.
    m_Image1->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(QSize(170, 64)));
    m_Image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_Image1->setCursor(Qt::PointingHandCursor);
    m_Image1->setToolTip(m_info.webAddress);
    // As with labCompany, a left release on the logo emits makerPageRequested.
    m_Image1->installEventFilter(this);
    layout->addWidget(m_Image1);
    return panel;
}

void TMainForm::createTaskMenu() {
    m_ppmTask = new QMenu(this);
    m_ppmTask->setObjectName(QStringLiteral("ppmTask"));
    // Each item calls the same slot as its tool bar button or as the list's double-click, so the
    // menu and those controls act alike.
    m_mniOpen = m_ppmTask->addAction(QStringLiteral("Open"), this, &TMainForm::ltvTaskDblClick);
    m_ppmTask->addSeparator();
    m_mniAddFiles =
        m_ppmTask->addAction(QStringLiteral("Add Files..."), this, &TMainForm::tbtnAddFileClick);
    m_mniAddDir = m_ppmTask->addAction(QStringLiteral("Add Directorys..."), this,
                                       &TMainForm::tbtnAddDirClick);
    m_ppmTask->addSeparator();
    m_mniRemove = m_ppmTask->addAction(QStringLiteral("Remove"), this, &TMainForm::tbtnRemoveClick);
    m_mniClear = m_ppmTask->addAction(QStringLiteral("Clear"), this, &TMainForm::tbtnClearClick);
    // Set after the addAction calls, since only these calls return the actions.
    m_mniOpen->setObjectName(QStringLiteral("mniOpen"));
    m_mniAddFiles->setObjectName(QStringLiteral("mniAddFiles"));
    m_mniAddDir->setObjectName(QStringLiteral("mniAddDir"));
    m_mniRemove->setObjectName(QStringLiteral("mniRemove"));
    m_mniClear->setObjectName(QStringLiteral("mniClear"));
}

void TMainForm::connectCommands() {
    // The list commands run in this window's own slots; Start, Stop, the settings buttons, About
    // and Help only re-emit as signals for other parts of the program to handle.
    connect(m_tbtnAddFile, &QToolButton::clicked, this, &TMainForm::tbtnAddFileClick);
    connect(m_tbtnAddDir, &QToolButton::clicked, this, &TMainForm::tbtnAddDirClick);
    connect(m_tbtnUp, &QToolButton::clicked, this, &TMainForm::tbtnUpClick);
    connect(m_tbtnDown, &QToolButton::clicked, this, &TMainForm::tbtnDownClick);
    connect(m_tbtnRemove, &QToolButton::clicked, this, &TMainForm::tbtnRemoveClick);
    connect(m_tbtnClear, &QToolButton::clicked, this, &TMainForm::tbtnClearClick);
    connect(m_tbtnStart, &QToolButton::clicked, this, &TMainForm::startRequested);
    connect(m_tbtnStop, &QToolButton::clicked, this, &TMainForm::stopRequested);
    connect(m_tbtnSetting, &QToolButton::clicked, this, &TMainForm::generalSettingsRequested);
    connect(m_tbtnAbout, &QToolButton::clicked, this, &TMainForm::aboutRequested);
    connect(m_tbtnHelp, &QToolButton::clicked, this, &TMainForm::helpRequested);
    connect(m_bbtnSetting, &QPushButton::clicked, this, &TMainForm::outputSettingsRequested);
    connect(m_bbtnBrowser, &QPushButton::clicked, this, &TMainForm::bbtnBrowserClick);
    connect(m_bbtnOpen, &QPushButton::clicked, this, &TMainForm::bbtnOpenClick);
    // activated fires only on the user's choice, not when code sets the index, so profileChanged
    // means a pick by the user.
    connect(m_cmbProfile, &QComboBox::activated, this, &TMainForm::profileChanged);
    connect(m_ltvTask, &QTreeView::doubleClicked, this, &TMainForm::ltvTaskDblClick);
    // ppmTaskPopup sets the items' enabling first; the point comes in viewport coordinates, hence
    // mapping from the viewport.
    connect(m_ltvTask, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
        ppmTaskPopup();
        m_ppmTask->popup(m_ltvTask->viewport()->mapToGlobal(at));
    });
    // The banner goes when the editor starts adding a file, so it hides with the first file.
    connect(m_editor, &TaskEditor::addingFile, this, &TMainForm::hideBanner);
    // Goes through setListButtonsEnabled, so a running job still holds the list buttons.
    connect(m_editor, &TaskEditor::listButtonsEnabledChanged, this,
            &TMainForm::setListButtonsEnabled);
    // Re-applies the last enabling, so Start greys while the editor is busy and comes back when it
    // is done.
    connect(m_editor, &TaskEditor::busyChanged, this,
            [this] { setListButtonsEnabled(m_editor->listButtonsEnabled()); });
}
