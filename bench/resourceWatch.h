#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Watches, on a thread of its own, what a run costs besides time: the disk
// its scratch data takes (the files in a temp folder plus the unnamed
// scratch files that processes hold open in a folder) and the memory of every
// process this one has started and their children. Samples every 50 ms and
// keeps the peaks.
class ResourceWatch final {
public:
    // `tempFolder` may be empty; `scratchFolder` is where unnamed scratch
    // files are made (the output's folder).
    ResourceWatch(QString tempFolder, QString scratchFolder);
    ~ResourceWatch();

    ResourceWatch(const ResourceWatch&) = delete;
    ResourceWatch& operator=(const ResourceWatch&) = delete;

    void stop();
    long long peakScratchBytes() const { return m_peakScratch; }
    long long peakChildMemoryBytes() const { return m_peakMemory; }

private:
    void sample();

    QString m_tempFolder;
    QString m_scratchFolder;
    std::atomic<bool> m_running{true};
    std::atomic<long long> m_peakScratch{0};
    std::atomic<long long> m_peakMemory{0};
    std::thread m_thread;
};
