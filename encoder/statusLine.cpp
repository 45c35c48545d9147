#include "encoder/statusLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace encoder {

void ProgressReader::feed(const std::string& chunk) {
    m_pending += chunk;
    std::string::size_type start = 0;
    while (true) {
        const auto end = m_pending.find('\n', start);
        if (end == std::string::npos)
            break;
        takeLine(m_pending.substr(start, end - start));
        start = end + 1;
    }
    m_pending.erase(0, start);
}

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
        m_report.ended = value == "end";
        if (m_onReport)
            m_onReport(m_report);
    }
}

std::string FormatStatusLine(const StatusFields& f) {
    const double total = std::max(f.totalSeconds, 0.0);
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

StatusBeat::StatusBeat(std::function<void(const std::string&)> write) : m_write(std::move(write)) {}

void StatusBeat::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { beat(); });
}

void StatusBeat::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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
    m_fields.elapsedSeconds = std::chrono::duration<double>(now - m_clockStart).count();
    m_write(FormatStatusLine(m_fields));
    m_lastSaid = now;
}

void StatusBeat::beat() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The opening lines keep their own clock, so a late wake does not push
    // the rest back.
    const Clock::time_point opening = Clock::now();
    for (int i = 0; i < kOpeningLines && !m_stopping; ++i) {
        if (m_wake.wait_until(lock, opening + i * kOpeningGap, [this] { return m_stopping; }))
            return;
        sayLocked();
    }
    while (!m_stopping) {
        // Any line written meanwhile, by an update, moves the next beat on.
        if (m_wake.wait_until(lock, m_lastSaid + kBeat, [this] { return m_stopping; }))
            return;
        if (Clock::now() >= m_lastSaid + kBeat)
            sayLocked();
    }
}

} // namespace encoder
