#include "tests/support/eventCost.h"

#include <QEvent>
#include <QMetaEnum>
#include <QStringList>
#include <QThread>

#include <array>
#include <ctime>

namespace {

long long ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The receiver and up to two of its owners ("QSocketNotifier in QProcess in
// EncoderRun"): the step of the work, as far as the objects tell it.
using Owners = std::array<const char*, 3>;

Owners OwnersOf(QObject* receiver) {
    Owners owners{};
    for (std::size_t i = 0; receiver && i < owners.size(); ++i) {
        owners[i] = receiver->metaObject()->className();
        receiver = receiver->parent();
    }
    return owners;
}

QString Describe(const Owners& owners, int type) {
    QStringList classes;
    for (const char* owner : owners)
        if (owner)
            classes << QString::fromLatin1(owner);
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return classes.join(QLatin1String(" in ")) + QLatin1Char(' ') +
           (name ? QString::fromLatin1(name) : QString::number(type));
}

} // namespace

EventCostApplication::EventCostApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}

bool EventCostApplication::notify(QObject* receiver, QEvent* event) {
    // Only the thread this application watches: the one that runs the window.
    if (m_depth > 0 || QThread::currentThread() != thread())
        return QCoreApplication::notify(receiver, event);
    // Read before delivery, which may delete either.
    const Owners owners = OwnersOf(receiver);
    const int type = int(event->type());
    ++m_depth;
    const long long start = ThreadCpuNs();
    const bool result = QCoreApplication::notify(receiver, event);
    const long long cost = ThreadCpuNs() - start;
    --m_depth;
    ++m_events;
    if (cost > m_longestNs) {
        m_longestNs = cost;
        m_longestEvent = Describe(owners, type);
    }
    return result;
}

void EventCostApplication::resetCosts() {
    m_longestNs = 0;
    m_events = 0;
    m_longestEvent.clear();
}
