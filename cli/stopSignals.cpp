/*
 * Carries stop signals from the handler to the event loop through a pipe. The constructor makes
 * the pipe, watches its read end with a QSocketNotifier and then installs the handler. The
 * destructor restores default handling before it closes both ends.
 */
#include "cli/stopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int number) {
    // write may change errno under code the signal interrupted, so errno is saved and restored.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a stop request; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // Without a pipe no handler is installed, so the signals keep their default action and
    // isValid() is false.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    setHandler(onSignal);
}

StopSignals::~StopSignals() {
    if (!m_notifier)
        return;
    // Default handling comes back before the descriptors close, so a late signal never writes to a
    // closed pipe.
    setHandler(SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::readPipe() {
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop drains every queued byte and stops at an empty
    // pipe, emitting once per signal caught.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit received(byte);
}
