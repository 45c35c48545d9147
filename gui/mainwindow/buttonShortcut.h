#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QAbstractButton;
class QAction;
class QWidget;

// Keys for a button of a window: they click the button, and only while the
// button itself can be clicked, so a greyed button's keys do nothing and pass
// on to the focused control. The keys are named in the button's tooltip after
// its hint, e.g. "Remove (Delete)".
class ButtonShortcut final : public QObject {
    Q_OBJECT
public:
    ButtonShortcut(QAbstractButton* button, const QList<QKeySequence>& keys,
                   const QString& keysText, QWidget* window);

    QAction* action() const { return m_action; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_button;
    QAction* m_action;
};
