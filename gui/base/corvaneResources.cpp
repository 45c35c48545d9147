#include "gui/base/corvaneResources.h"

#include "gui/base/corvaneTheme.h"

#include <QApplication>
#include <QStyleFactory>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerResources() {
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(style);
}

void InitCorvaneResources() {
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

void ApplyCorvaneStyle(QApplication& app) {
    InitCorvaneResources();
    // Fusion draws the same on every desktop, so the sheet only has to adjust it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    FollowPaletteWithStyleSheet(app);
}
