#pragma once

#include <QString>

// A folder of one job's own inside the temp folder in use, for its
// intermediates, so that two jobs (two copies of the program sharing an
// application folder or a temp folder) never write the same 0.avi.
//
// It is named "corvane-job-" + six random letters or digits and holds the
// file ".lock", on which the job keeps an flock() for as long as it runs. The
// lock dies with the process, so a folder of that name whose lock can be taken
// was left by a job that was killed, and the next job removes it. The lock
// file only appears once it is locked, so a folder that another job has just
// made is never taken for an abandoned one.
class JobFolder final {
public:
    JobFolder() = default;
    ~JobFolder(); // removes the folder
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    // Removes abandoned job folders from `parent` (an existing folder, ending
    // in "/"), then makes and locks a new one there. Returns the system's
    // reason when it cannot be made.
    bool create(const QString& parent, QString* reason);
    // Removes the folder with everything in it and lets the lock go. Does
    // nothing when there is none.
    void remove();

    // The folder, ending in "/"; empty when there is none.
    const QString& path() const { return m_path; }

    // Whether a folder's name is one a job folder may have.
    static bool IsJobFolderName(const QString& name);
    // Removes every folder in `parent` that is a job folder (its name, its
    // lock file, its owner) whose lock no one holds. Anything else, also a
    // job folder of a running job, is left alone; symbolic links are never
    // followed. Returns how many were removed.
    static int RemoveAbandoned(const QString& parent);

private:
    QString m_path;
    int m_lockFd = -1;
};
