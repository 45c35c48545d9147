#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace encoder {

// One report of ffmpeg's -progress output.
struct ProgressReport {
    double seconds = 0; // output position
    long frames = 0;
    long long bytes = 0;
    bool ended = false; // "progress=end"
};

// Splits ffmpeg's -progress text (key=value lines, in chunks cut anywhere)
// into reports; each "progress=" line closes one.
class ProgressReader final {
public:
    explicit ProgressReader(std::function<void(const ProgressReport&)> onReport)
        : m_onReport(std::move(onReport)) {}
    void feed(const std::string& chunk);

private:
    void takeLine(const std::string& line);

    std::function<void(const ProgressReport&)> m_onReport;
    std::string m_pending;
    ProgressReport m_report;
};

struct StatusFields {
    double seconds = 0;
    long frames = 0;
    double totalSeconds = 0; // expected length of the output
    double elapsedSeconds = 0;
    long long bytes = 0;
    long videoKbps = 0;
    long audioKbps = 0;
};

// MEncoder's status line: "Pos:" with the position in seconds and one decimal,
// "s", the frame count and further fields, ending in "\r", e.g.
// "Pos:  12.3s    369f (41%)  88.00fps Trem:   0min   3mb  A-V:0.000 [800:128]\r".
std::string FormatStatusLine(const StatusFields& fields);

// Whether the reader of `fd` has taken everything written to it: true unless
// `fd` is a pipe that still holds data.
bool WrittenOutputTaken(int fd);

// Writes the status lines of one run on a thread of its own, so they keep
// coming whatever the rest of the encoder waits for (probes, a quiet ffmpeg).
// Corvane passes over the first 20 chunks of every run's output, so a run
// opens with a quick series of short lines, each in a write of its own, a few
// milliseconds apart and each only once the reader has taken the one before
// (else a busy reader would take several as one chunk): a position reaches
// the progress bars within half a second. After that a line follows at least
// every 200 ms, and at once on every update that asks for it.
class StatusBeat final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kOpeningLines = 30;
    static constexpr std::chrono::milliseconds kOpeningGap{8};
    // How long an opening line waits for the reader; a reader that does not
    // read as it goes (a file, a test collecting the output) is not waited for.
    static constexpr std::chrono::milliseconds kReaderWait{50};
    static constexpr std::chrono::milliseconds kBeat{200};

    // `write` writes one whole line in one write; `taken` tells whether the
    // reader has taken everything written so far.
    StatusBeat(std::function<void(const std::string&)> write, std::function<bool()> taken);
    ~StatusBeat() { stop(); }
    StatusBeat(const StatusBeat&) = delete;
    StatusBeat& operator=(const StatusBeat&) = delete;

    void start();
    // Ends the thread; lines after that come only from say().
    void stop();
    // Changes the fields; with `sayNow` the line is written at once.
    void update(const std::function<void(StatusFields&)>& change, bool sayNow);
    // Writes the current line now.
    void say();
    // From now on the elapsed time (and so the speed) counts from here.
    void restartClock();

private:
    void sayLocked();
    void beat();

    std::function<void(const std::string&)> m_write;
    std::function<bool()> m_taken;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    StatusFields m_fields;
    Clock::time_point m_clockStart = Clock::now();
    Clock::time_point m_lastSaid = Clock::now();
};

} // namespace encoder
