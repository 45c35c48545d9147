#include "gui/base/corvaneTheme.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace {

// One colour of the sheet, in the light and in the dark set.
struct SetColour {
    const char* name;
    const char* light;
    const char* dark;
};

// The light set is the program's original look; the dark one keeps its
// shapes and accents over dark panels, with the accents lifted so that they
// still read. The banner's light colours are the ones the product has always
// used.
constexpr SetColour SetColours[] = {
    {"window", "#f4f6f9", "#23282e"},
    {"barTop", "#ffffff", "#2f363e"},
    {"barBottom", "#e8edf3", "#262c33"},
    {"rule", "#c9d3de", "#151a1f"},
    {"hover", "#e3f2fb", "#1f3d52"},
    {"hoverBorder", "#9ccdea", "#2b7fb0"},
    {"pressed", "#cbe7f7", "#184b66"},
    {"pressedBorder", "#5aaede", "#3aa6e0"},
    {"base", "#ffffff", "#1a1e23"},
    {"alternateBase", "#f7f9fb", "#20252b"},
    {"frame", "#b8c4d0", "#3b444e"},
    {"header", "rgb(243, 243, 243)", "#2d333a"},
    {"headerText", "#333333", "#e3e7eb"},
    {"headerRule", "#d8dde3", "#3b444e"},
    {"title", "#1b2a36", "#e8eef3"},
    {"accent", "rgb(19, 157, 217)", "#4fc3f7"},
    {"step", "rgb(112, 112, 112)", "#b4bec8"},
    {"company", "rgb(194, 194, 194)", "#98a4b0"},
    {"panelTop", "#eef2f6", "#2a3037"},
    {"panelBottom", "#dfe6ee", "#23282e"},
    {"link", "#0000ff", "#6cb6ff"},
    {"buttonTop", "#ffffff", "#3a424b"},
    {"buttonBottom", "#e6ebf1", "#30373f"},
    {"control", "#aab6c3", "#56616d"},
    {"disabled", "#eef1f4", "#2a3037"},
    {"disabledText", "#9aa5b1", "#7f8a96"},
    {"disabledBorder", "#c9d1da", "#3b444e"},
    {"menu", "#ffffff", "#2d333a"},
    {"tip", "#fffde7", "#2d333a"},
    {"tipText", "#333333", "#e8eef3"},
    {"tipBorder", "#c9b458", "#56616d"},
};

// Text over each kind of background: the palette's own colour when it reads
// there, else the set's.
struct TextColour {
    const char* name;
    QPalette::ColorRole role;
    const char* background; // a set colour's name
    const char* light;
    const char* dark;
};

constexpr TextColour TextColours[] = {
    {"windowText", QPalette::WindowText, "window", "#000000", "#e8eef3"},
    {"text", QPalette::Text, "base", "#000000", "#e8eef3"},
    {"buttonText", QPalette::ButtonText, "buttonBottom", "#000000", "#e8eef3"},
};

constexpr double ReadableContrast = 4.5;

double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QHash<QString, QString> coloursFor(const QPalette& palette) {
    const bool dark = IsDarkPalette(palette);
    QHash<QString, QString> colours;
    for (const SetColour& c : SetColours)
        colours.insert(QLatin1String(c.name), QLatin1String(dark ? c.dark : c.light));
    for (const TextColour& t : TextColours) {
        const QColor wanted = palette.color(QPalette::Active, t.role);
        const QColor behind(colours.value(QLatin1String(t.background)));
        colours.insert(QLatin1String(t.name), ContrastRatio(wanted, behind) >= ReadableContrast
                                                  ? wanted.name()
                                                  : QLatin1String(dark ? t.dark : t.light));
    }
    return colours;
}

// Watches the application for palette changes, such as the desktop switching
// between light and dark, and fills the sheet in again.
class PaletteFollower final : public QObject {
public:
    explicit PaletteFollower(QApplication& app) : QObject(&app), m_app(app) {
        app.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_app && event->type() == QEvent::ApplicationPaletteChange)
            apply();
        return false;
    }

    void apply() {
        // Setting the same sheet again would repolish every widget for nothing.
        const QString sheet = CorvaneStyleSheet(QApplication::palette());
        if (sheet != m_app.styleSheet())
            m_app.setStyleSheet(sheet);
    }

private:
    QApplication& m_app;
};

} // namespace

bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString CorvaneStyleSheet(const QPalette& palette) {
    QFile file(QStringLiteral(":/style/corvane.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString sheet = QString::fromUtf8(file.readAll());
    const QHash<QString, QString> colours = coloursFor(palette);
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)@"));
    QString filled;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : token.globalMatch(sheet)) {
        filled += QStringView(sheet).mid(from, match.capturedStart() - from);
        // An unknown name is left as it stands, so a typo shows in the sheet
        // rather than turning into an empty value.
        filled += colours.value(match.captured(1), match.captured(0));
        from = match.capturedEnd();
    }
    filled += QStringView(sheet).mid(from);
    return filled;
}

void FollowPaletteWithStyleSheet(QApplication& app) {
    // One follower per application, however often the style is applied; the
    // pointer clears itself when the application that owns the follower goes.
    static QPointer<PaletteFollower> follower;
    if (!follower || follower->parent() != &app)
        follower = new PaletteFollower(app);
    follower->apply();
}
