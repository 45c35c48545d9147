/*
 * Implements each Prompter call through one helper that builds a QMessageBox, opens it without
 * blocking, and turns its finished signal into the caller's continuation. The information, error
 * and plain boxes have only OK and call an optional Closed. The question and errorWithQuestion
 * boxes map the clicked button to a bool, where Yes means true. Each box deletes itself once
 * closed, so the prompter keeps no pointer to it.
 */
#include "gui/shell/messageBoxPrompter.h"

#include <QMessageBox>

namespace {

void show(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text,
          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
          std::function<void(int button)> closed) {
    auto* box = new QMessageBox(icon, caption, text, buttons, owner);
    // The box frees itself after it finishes, since nothing else holds it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(defaultButton);
    // The Escape key and the close box of a Yes/No question answer No.
    if (buttons.testFlag(QMessageBox::No))
        box->setEscapeButton(QMessageBox::No);
    // With the box as the connection's context, the lambda and the continuation moved into it are
    // destroyed along with the box.
    QObject::connect(box, &QMessageBox::finished, box, [box, closed = std::move(closed)] {
        if (closed)
            closed(box->standardButton(box->clickedButton()));
    });
    // open() returns at once, so each prompter method returns before the user has answered.
    box->open();
}

Prompter::Closed orNothing(Prompter::Closed closed) {
    // An empty Closed becomes a no-op, so the OK-only lambdas can call it without checking.
    return closed ? std::move(closed) : [] {};
}

} // namespace

void MessageBoxPrompter::information(const QString& caption, const QString& text, Closed closed) {
    show(m_owner, QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok,
         [closed = orNothing(std::move(closed))](int) { closed(); });
}

void MessageBoxPrompter::question(const QString& caption, const QString& text, Answered answered) {
    show(m_owner, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, [answered = std::move(answered)](int button) {
             if (answered)
                 answered(button == QMessageBox::Yes);
         });
}

void MessageBoxPrompter::error(const QString& caption, const QString& text, Closed closed) {
    show(m_owner, QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok,
         [closed = orNothing(std::move(closed))](int) { closed(); });
}

void MessageBoxPrompter::plain(const QString& caption, const QString& text, Closed closed) {
    show(m_owner, QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QMessageBox::Ok,
         [closed = orNothing(std::move(closed))](int) { closed(); });
}

void MessageBoxPrompter::errorWithQuestion(const QString& caption, const QString& text,
                                           const QString& question, Answered answered) {
    // The question follows the error after a blank line; No is the default, so pressing Enter
    // alone declines.
    show(m_owner, QMessageBox::Critical, caption, text + QStringLiteral("\n\n") + question,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         [answered = std::move(answered)](int button) {
             if (answered)
                 answered(button == QMessageBox::Yes);
         });
}
