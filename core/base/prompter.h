#pragma once

#include <QString>

#include <functional>

// Every message box of the program goes through this interface, so the engine
// never shows a dialog itself and tests can answer and record what is asked.
// A window passes the caption and text exactly as the user must see them.
//
// A box does not block: the call returns at once and the continuation runs
// when the user has closed the box (a test's fake may run it before the call
// returns). Whatever must happen after the user has read a message belongs in
// the continuation, so the program never waits in a nested event loop.
class Prompter {
public:
    using Closed = std::function<void()>;
    using Answered = std::function<void(bool yes)>;

    virtual ~Prompter() = default;

    // Information icon, one OK button: refusals, cancellations, the success message.
    virtual void information(const QString& caption, const QString& text, Closed closed = {}) = 0;
    // Question icon, Yes and No (Yes the default); `answered` gets true for Yes.
    virtual void question(const QString& caption, const QString& text, Answered answered) = 0;
    // Error icon, one OK button: failures reported with the system's or the encoder's text.
    virtual void error(const QString& caption, const QString& text, Closed closed = {}) = 0;
    // No icon, one OK button.
    virtual void plain(const QString& caption, const QString& text, Closed closed = {}) = 0;
    // Error icon, a failure's text and under it a question about it, with Yes
    // and No (No the default); `answered` gets true for Yes. A front end that
    // cannot act on the answer shows the error alone and answers No.
    virtual void errorWithQuestion(const QString& caption, const QString& text,
                                   const QString& /*question*/, Answered answered) {
        error(caption, text, [answered = std::move(answered)] {
            if (answered)
                answered(false);
        });
    }
};
