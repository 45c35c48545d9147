/*
 * Follows a JoinJob through two signals: encoderStarted counts runs and prints a heading for each,
 * and the progress object's changed redraws the status line, or off a terminal prints a line per
 * tenth. m_shownStatus holds what is on screen, so printLine can erase it before a heading and
 * draw it again after. finish ends it with a newline and cuts both connections, so later signals
 * print nothing.
 */
#include "cli/progressPrinter.h"

#include "core/engine/joinJob.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int terminalColumns(std::FILE* out) {
    struct winsize size = {};
    // The width falls back to 80 when it cannot be read, for instance on a pipe, or when the
    // terminal reports zero.
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

QString bar(int shown, int width) {
    // Integer division rounds down: 37% of a 30-cell bar fills 11 cells (1110 / 100).
    const int filled = shown * width / 100;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(width - filled, QLatin1Char('.')) + QLatin1Char(']');
}

QString percent(int shown) {
    // Padded to three places, so " 7%" and "100%" take the same width and the line does not jump.
    return QStringLiteral("%1%").arg(shown, 3);
}

QString orZero(const QString& timeText) {
    return timeText.isEmpty() ? QStringLiteral("00:00:00") : timeText;
}

} // namespace

ProgressPrinter::ProgressPrinter(JoinJob& job, QList<JobEntry> entries, bool terminal,
                                 std::FILE* out, QObject* parent)
    : QObject(parent), m_job(job), m_entries(std::move(entries)), m_terminal(terminal), m_out(out) {
    connect(&job, &JoinJob::encoderStarted, this, &ProgressPrinter::runStarted);
    connect(&job.progress(), &JobProgress::changed, this, &ProgressPrinter::progressChanged);
}

void ProgressPrinter::write(const QString& text) {
    std::fputs(text.toUtf8().constData(), m_out);
    std::fflush(m_out);
}

void ProgressPrinter::eraseStatusLine() {
    if (m_shownStatus.isEmpty())
        return;
    // A carriage return goes to column one and ESC[K clears to the end of the line, so the next
    // text replaces the status line.
    write(QStringLiteral("\r\x1b[K"));
    m_shownStatus.clear();
}

void ProgressPrinter::printLine(const QString& text) {
    eraseStatusLine();
    write(text + QLatin1Char('\n'));
    // Draws the status line again below the new line; before the first run this does nothing.
    progressChanged();
}

void ProgressPrinter::finish() {
    if (!m_shownStatus.isEmpty())
        write(QStringLiteral("\n"));
    m_shownStatus.clear();
    disconnect(&m_job.progress(), nullptr, this, nullptr);
    disconnect(&m_job, nullptr, this, nullptr);
}

void ProgressPrinter::runStarted() {
    // Runs 0 to N-1 convert the entries in list order; run N joins them.
    const int run = m_runs++;
    const int count = static_cast<int>(m_entries.size());
    // With 3 entries, runs 0 to 2 print "Converting 1/3" to "3/3", and run 3 prints the join line.
    if (run < count) {
        printLine(QStringLiteral("Converting %1/%2: %3")
                      .arg(run + 1)
                      .arg(count)
                      .arg(m_entries[run].inputFile));
    } else {
        printLine(QStringLiteral("Joining %1 files: %2").arg(count).arg(m_job.joinTarget()));
    }
}

QString ProgressPrinter::statusLine(int columns) const {
    const JobProgress& progress = m_job.progress();
    const QString current = QStringLiteral(" ") + percent(progress.current.shown());
    const QString total = QStringLiteral(" ") + percent(progress.total.shown());
    const QString times = QStringLiteral(" | %1 elapsed, %2 left")
                              .arg(orZero(progress.elapsedText), orZero(progress.remainingText));
    const QString runLabel = QStringLiteral("run ");
    const QString totalLabel = QStringLiteral(" | all ");
    // The rest of the line is shared by the two bars, with three columns
    // spare, so that the terminal never wraps it, not even when it echoes ^C.
    const int fixed = static_cast<int>(runLabel.size() + current.size() + totalLabel.size() +
                                       total.size() + times.size()) +
                      4 + 3;
    // With 80 columns and times as 00:00:00, fixed is 4+5+7+5+34+4+3 = 62, so each bar gets
    // (80-62)/2 = 9 cells; narrow terminals still get 5 cells and wide ones at most 30.
    const int width = std::clamp((columns - fixed) / 2, 5, 30);
    return runLabel + bar(progress.current.shown(), width) + current + totalLabel +
           bar(progress.total.shown(), width) + total + times;
}

void ProgressPrinter::progressChanged() {
    if (m_runs == 0)
        return; // nothing runs yet
    const JobProgress& progress = m_job.progress();
    if (!m_terminal) {
        // Only a new tenth prints. After 50%, a shown value of 57 gives 5 and prints nothing; 100
        // prints "Total 100%". Because the count starts at 0, 0% never prints.
        const int tenths = progress.total.shown() / 10;
        if (tenths <= m_printedTenths)
            return;
        m_printedTenths = tenths;
        write(QStringLiteral("Total %1%, %2 elapsed, %3 left\n")
                  .arg(tenths * 10)
                  .arg(orZero(progress.elapsedText), orZero(progress.remainingText)));
        return;
    }
    const QString line = statusLine(terminalColumns(m_out));
    // An unchanged line is not written again, so frequent progress signals do not rewrite the
    // terminal.
    if (line == m_shownStatus)
        return;
    write(QLatin1Char('\r') + line + QStringLiteral("\x1b[K"));
    m_shownStatus = line;
}
