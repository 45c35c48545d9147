#pragma once

#include <QCoreApplication>
#include <QString>

// An application that measures what each event costs the thread that
// delivers it: the thread's own CPU time (not wall time, which also counts
// waiting for a processor on a busy machine) from the start of its delivery
// to its end, events delivered from inside another one counted in the outer
// one. Used to show that the UI thread is never kept from the user for long.
class EventCostApplication final : public QCoreApplication {
public:
    EventCostApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Starts measuring afresh (before the work to be watched).
    void resetCosts();
    // The most CPU time one event took since the last reset, in milliseconds,
    // and which event it was (the receiver, its owners and the event type: "QSocketNotifier in
    // QProcess in EncoderRun SockAct").
    double longestEventMs() const { return m_longestNs / 1e6; }
    QString longestEvent() const { return m_longestEvent; }
    long long eventsMeasured() const { return m_events; }

private:
    int m_depth = 0;
    long long m_longestNs = 0;
    long long m_events = 0;
    QString m_longestEvent;
};
