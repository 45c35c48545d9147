/*
 * Turns ffmpeg's -progress text and run timings into MEncoder-style status lines. ProgressReader
 * gathers key=value lines into one running report and hands it on at each progress line.
 * StatusBeat holds the status fields under one mutex, shared by its beat thread and by update and
 * say, and formats them with FormatStatusLine. start must come before any beat runs; stop, also
 * run by the destructor, wakes and joins the thread.
 */
#include "encoder/statusLine.h"

#include "encoder/lineBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace encoder {

void ProgressReader::feed(const std::string& chunk) {
    TakeWholeLines(m_pending, chunk, [this](const std::string& line) { takeLine(line); });
}

// Lines without '=' and unknown keys are ignored. m_report persists across reports, so a key
// missing from one report keeps its last value.
void ProgressReader::takeLine(const std::string& line) {
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    char* end = nullptr;
    if (key == "out_time_us") {
        // "N/A" before the first frame, and negative while the muxer primes.
        const long long us = std::strtoll(value.c_str(), &end, 10);
        // A value of "N/A" parses no digits and leaves end at the start, so it is skipped; zero is
        // skipped too.
        if (end != value.c_str() && us > 0)
            m_report.seconds = double(us) / 1e6;
    } else if (key == "frame") {
        const long frames = std::strtol(value.c_str(), &end, 10);
        if (end != value.c_str() && frames >= 0)
            m_report.frames = frames;
    } else if (key == "total_size") {
        const long long bytes = std::strtoll(value.c_str(), &end, 10);
        if (end != value.c_str() && bytes >= 0)
            m_report.bytes = bytes;
    } else if (key == "progress") {
        // Every progress line hands on the report gathered so far; ended is true only for the
        // value "end".
        m_report.ended = value == "end";
        if (m_onReport)
            m_onReport(m_report);
    }
}

std::string FormatStatusLine(const StatusFields& f) {
    const double total = std::max(f.totalSeconds, 0.0);
    // The percentage is truncated, then clamped: 12.3 s of 30 s gives 41.
    int percent = total > 0 ? int(f.seconds * 100.0 / total) : 0;
    percent = std::clamp(percent, 0, 100);
    const double fps = f.elapsedSeconds > 0 ? f.frames / f.elapsedSeconds : 0.0;
    int remainingMinutes = 0;
    long megabytes = 0;
    if (f.seconds > 0 && total > f.seconds)
        remainingMinutes = int(f.elapsedSeconds / f.seconds * (total - f.seconds) / 60.0);
    if (f.seconds > 0)
        megabytes = long(double(f.bytes) / f.seconds * std::max(total, f.seconds) / 1e6);
    char text[160];
    std::snprintf(text, sizeof text,
                  "Pos:%6.1fs %6ldf (%2d%%) %6.2ffps Trem: %3dmin %4ldmb  A-V:0.000 [%ld:%ld]\r",
                  f.seconds, f.frames, percent, fps, remainingMinutes, megabytes, f.videoKbps,
                  f.audioKbps);
    return text;
}

bool WrittenOutputTaken(int fd) {
    struct stat info {};
    // Anything that is not a pipe, or that fstat cannot inspect, counts as taken, so the opening
    // lines never wait on it.
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return true;
    int unread = 0;
    return ioctl(fd, FIONREAD, &unread) != 0 || unread == 0;
}

StatusBeat::StatusBeat(std::function<void(const std::string&)> write, std::function<bool()> taken)
    : m_write(std::move(write)), m_taken(std::move(taken)) {}

void StatusBeat::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start while the thread runs does nothing.
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { beat(); });
}

void StatusBeat::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the lock so the wait predicates see it when they wake.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StatusBeat::update(const std::function<void(StatusFields&)>& change, bool sayNow) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_fields);
    if (sayNow)
        sayLocked();
}

void StatusBeat::say() {
    std::lock_guard<std::mutex> lock(m_mutex);
    sayLocked();
}

void StatusBeat::restartClock() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clockStart = Clock::now();
}

void StatusBeat::sayLocked() {
    const Clock::time_point now = Clock::now();
    // Elapsed time counts from construction or from the last restartClock.
    m_fields.elapsedSeconds = std::chrono::duration<double>(now - m_clockStart).count();
    m_write(FormatStatusLine(m_fields));
    // The next beat's deadline counts from here, so lines written by update or say also push back
    // the beat.
    m_lastSaid = now;
}

void StatusBeat::beat() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto stopping = [this] { return m_stopping; };
    // Each opening line waits at least kOpeningGap after the last line. It then polls every
    // millisecond until the reader has taken the output, or until kReaderWait has passed since
    // that last line.
    for (int i = 0; i < kOpeningLines; ++i) {
        const Clock::time_point earliest = m_lastSaid + kOpeningGap;
        const Clock::time_point latest = m_lastSaid + kReaderWait;
        // With a predicate, wait_until returns true only when stop was asked.
        if (m_wake.wait_until(lock, earliest, stopping))
            return;
        while (m_taken && !m_taken() && Clock::now() < latest)
            if (m_wake.wait_for(lock, std::chrono::milliseconds(1), stopping))
                return;
        sayLocked();
    }
    while (!m_stopping) {
        // Any line written meanwhile, by an update, moves the next beat on.
        if (m_wake.wait_until(lock, m_lastSaid + kBeat, [this] { return m_stopping; }))
            return;
        // If an update wrote a line during the wait, the deadline has moved and the loop waits
        // again from the new one.
        if (Clock::now() >= m_lastSaid + kBeat)
            sayLocked();
    }
}

} // namespace encoder
