/*
 * Builds the About dialog in code as a fixed 480 by 400 window of two stacked panels. The upper
 * panel puts a narrow SVG strip beside an SVG background that carries the program name, version,
 * notices and website link. The lower panel holds three project links, a "(More)" link and the
 * support and OK buttons. All texts come from the ProgramInfo copy taken at construction, so the
 * labels are filled once. Each link and support button hands an address to the DesktopOpener, and
 * OK only hides the dialog so the same widgets serve every later showing.
 */
#include "gui/shell/aboutForm.h"

#include "core/base/desktopOpener.h"
#include "core/shell/helpCommands.h"
#include "gui/shell/linkLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A picture drawn from an SVG, stretched over the whole widget.
class SvgPicture final : public QWidget {
public:
    // The renderer loads the resource once; each paint draws the vector picture again at the
    // widget's current size.
    SvgPicture(const QString& resource, QWidget* parent = nullptr)
        : QWidget(parent), m_renderer(resource) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Drawing into the whole rect makes the picture fill its cell: the strip's 120 pixels
        // wide, and the background's whatever width is left.
        m_renderer.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer m_renderer;
};

// Returns the same pointer, so creating, naming and assigning a widget fit in one expression; the
// object name is what style sheets and findChild match.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The font is taken by value, so the dialog's own font is untouched; pixel size fixes the height
// in pixels rather than in points.
QFont sized(QFont font, int pixels, bool bold) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TAboutForm::TAboutForm(const ProgramInfo& info, DesktopOpener& opener, QWidget* mainWindow)
    : OwnedDialog(
          mainWindow), // not a child: disabling the main window would disable the dialog too
      m_info(info), m_opener(opener) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint with only the title and close hints leaves out the minimise, maximise
    // and help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // Zero margins and spacing let the two panels meet edge to edge with no frame around them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildUpperPanel());
    layout->addWidget(buildLowerPanel());
    setFixedSize(480, 400);
}

QWidget* TAboutForm::buildUpperPanel() {
    auto* upper = named(new QWidget, "panTop");
    // The upper panel takes 210 of the dialog's 400 pixels, and the lower panel gets the remaining
    // 190.
    upper->setFixedHeight(210);
    auto* row = new QHBoxLayout(upper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* strip = named(new SvgPicture(QStringLiteral(":/about/strip.svg")), "imgStrip");
    strip->setFixedWidth(120);
    row->addWidget(strip);

    auto* back = named(new SvgPicture(QStringLiteral(":/about/background.svg")), "imgBackground");
    // Stretch factor 1 gives the background all the width left after the strip's fixed 120 pixels.
    row->addWidget(back, 1);
    // The text layout is set on the background widget itself, so the labels lie over the picture.
    auto* texts = new QVBoxLayout(back);
    texts->setContentsMargins(22, 18, 16, 14);
    texts->setSpacing(4);

    labProgramName = named(new QLabel(m_info.programName), "labProgramName");
    labProgramName->setFont(sized(font(), 28, true));
    labVersion =
        named(new QLabel(QStringLiteral("Version ") + m_info.programVersion), "labVersion");
    labVersion->setFont(sized(font(), 13, true));
    labNotice1 = named(
        new QLabel(
            QStringLiteral("Copyright (C) %1 %2.").arg(m_info.programYear, m_info.companyName)),
        "labNotice1");
    labNotice2 = named(
        new QLabel(QStringLiteral("Made by the %1; all rights reserved.").arg(m_info.companyName)),
        "labNotice2");
    labVisitWebsite = named(new QLabel(QStringLiteral("Visit our website")), "labVisitWebsite");
    labWebsite = named(new LinkLabel(m_info.webAddress), "labWebsite");

    // A transparent background keeps the labels from painting over the SVG; labWebsite is left out
    // because LinkLabel sets this in its own constructor.
    for (QLabel* label : {labProgramName, labVersion, labNotice1, labNotice2, labVisitWebsite})
        label->setStyleSheet(QStringLiteral("background: transparent;"));
    // Setting a style sheet replaces the one set in the loop, so transparency has to be repeated
    // next to the colour.
    labProgramName->setStyleSheet(QStringLiteral("background: transparent; color: #0f5e86;"));

    texts->addWidget(labProgramName);
    texts->addWidget(labVersion);
    texts->addSpacing(10);
    texts->addWidget(labNotice1);
    texts->addWidget(labNotice2);
    // The stretch pushes the two website lines to the bottom of the background.
    texts->addStretch();
    texts->addWidget(labVisitWebsite);
    texts->addWidget(labWebsite);

    connect(labWebsite, &LinkLabel::clicked, this, &TAboutForm::labWebsiteClick);
    return upper;
}

QWidget* TAboutForm::buildLowerPanel() {
    auto* lower = named(new QWidget, "panBottom");
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(22, 12, 16, 12);
    column->setSpacing(4);

    Label7 = named(new QLabel(QStringLiteral("More video converting softwares")), "Label7");
    Label7->setFont(sized(font(), 13, true));
    column->addWidget(Label7);

    // Only the first three entries are read, one for each of Label8, Label9 and Label10.
    const QList<ProjectPage> pages = ProjectPages(m_info);
    LinkLabel** links[] = {&Label8, &Label9, &Label10};
    const char* names[] = {"Label8", "Label9", "Label10"};
    for (int i = 0; i < 3; ++i) {
        LinkLabel* link = named(new LinkLabel(pages[i].caption), names[i]);
        link->setToolTip(pages[i].address);
        // Each lambda keeps its own copy of the address, so each link opens its own page.
        const QString address = pages[i].address;
        connect(link, &LinkLabel::clicked, this,
                [this, address] { m_opener.openAddress(address); });
        column->addWidget(link);
        *links[i] = link;
    }
    labMore = named(new LinkLabel(QStringLiteral("(More)")), "labMore");
    labMore->setToolTip(m_info.webAddress);
    connect(labMore, &LinkLabel::clicked, this, &TAboutForm::labMoreClick);
    column->addWidget(labMore);
    column->addStretch();

    btnTech = named(new QPushButton(QStringLiteral("Tech Support")), "btnTech");
    btnSales = named(new QPushButton(QStringLiteral("Sales Support")), "btnSales");
    btnOK = named(new QPushButton(QStringLiteral("&OK")), "btnOK");
    // With auto-default off, Enter does not trigger a support button that has focus; OK is the
    // default button, so Enter closes the dialog.
    btnTech->setAutoDefault(false);
    btnSales->setAutoDefault(false);
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTech);
    buttons->addWidget(btnSales);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    column->addLayout(buttons);

    connect(btnTech, &QPushButton::clicked, this, &TAboutForm::btnTechClick);
    connect(btnSales, &QPushButton::clicked, this, &TAboutForm::btnSalesClick);
    connect(btnOK, &QPushButton::clicked, this, &TAboutForm::btnOKClick);
    return lower;
}

void TAboutForm::labWebsiteClick() {
    // The label's text is m_info.webAddress, as set when the upper panel was built.
    m_opener.openAddress(labWebsite->text());
}

void TAboutForm::labMoreClick() {
    m_opener.openAddress(m_info.webAddress);
}

void TAboutForm::btnTechClick() {
    // A mailto: address makes the desktop open its mail program with the support address filled
    // in.
    m_opener.openAddress(QStringLiteral("mailto:") + m_info.techSupportMail);
}

void TAboutForm::btnSalesClick() {
    m_opener.openAddress(QStringLiteral("mailto:") + m_info.salesMail);
}

void TAboutForm::btnOKClick() {
    // Only hidden, never closed or deleted, because the dialog is built once and shown again.
    hide();
}
