/*
 * Checks the output path and the job before a join starts, and turns the first problem into a
 * StartRefusal: a caption, a message and whether to focus the output file box. FirstStartRefusal
 * runs three checks in a fixed order: the output can be written, its name fits, and it is none of
 * the inputs. It then hands over to CheckEncodingChoices, so a check runs only when every earlier
 * one has passed. PassesStartChecks builds the input from the request and the job context, shows
 * any refusal through the prompter and then moves the focus. The helpers ask the file system
 * directly through POSIX calls, passing paths encoded by QFile::encodeName.
 */
#include "core/engine/startChecks.h"

#include "core/base/pathText.h"
#include "core/base/prompter.h"
#include "core/engine/encodingChecks.h"
#include "core/engine/jobView.h"
#include "core/engine/joinJob.h"
#include "core/shell/preferences.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString PleaseChooseAnother = QStringLiteral(" Please specify another output file.");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A limit of the file system that holds `folder`, or the system's general one.
long pathLimit(const QString& folder, int name, long fallback) {
    // pathconf gives -1 when the folder cannot be queried or the limit is indeterminate, and
    // either way the compile-time fallback is used.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), name);
    return limit > 0 ? limit : fallback;
}

// The same file: one inode, whatever path, link or hard link leads to it.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    // A path that cannot be stat'ed, such as an output not made yet, counts as a different file,
    // so the caller's canonical-path comparison decides alone.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    // Both device and inode must match, because inode numbers repeat across file systems.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether a new file can be made in the folder; else the system's reason.
// access() asks the kernel itself, so a read-only mount, an immutable folder
// and the owner's bits are all taken into account, root included. A file
// system may still refuse new files (procfs, a full quota on some mounts), so
// an unnamed file is made and dropped at once; where the file system has no
// unnamed files, a hidden one is made and removed.
bool canCreateIn(const QString& folder, QString* reason) {
    const QByteArray path = QFile::encodeName(folder);
    // Making an entry needs write permission on the folder, and reaching into it needs search
    // permission, hence both bits.
    if (::access(path.constData(), W_OK | X_OK) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    // O_TMPFILE makes an inode with no name in the folder, and it disappears on close, so the
    // check leaves nothing behind.
    int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // These errors mean the unnamed file itself is not supported there, not that the folder
    // refuses files. Any other error is reported below as the folder's own refusal.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // mkostemp overwrites the six X in place with a unique suffix, which is why a modifiable
        // copy of the path is built.
        QByteArray name = path + "/.corvane-check-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
    }
    // errno here comes from whichever of open or mkostemp failed last.
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

// The folder test runs even under the rename choice, because every join makes a new file in that
// folder.
std::optional<StartRefusal> CheckOutputWritable(const QString& outputFile,
                                                bool writesBesideExisting,
                                                const QString& programName) {
    const QString folder = FolderPart(outputFile);
    QString reason;
    if (!canCreateIn(folder, &reason)) {
        return StartRefusal{
            QStringLiteral("Cannot Write Output"),
            QStringLiteral("%1 cannot write into the folder %2 (%3). Please choose an output "
                           "folder you may write into, or make this one writable.")
                .arg(programName, quoted(folder), reason),
            true};
    }
    const QFileInfo output(outputFile);
    // When the join writes beside an existing output, or no output exists yet, the folder test
    // alone decides. Replacing is checked only for a file that would be overwritten.
    if (writesBesideExisting || !output.exists())
        return std::nullopt;
    if (output.isDir())
        return StartRefusal{
            QStringLiteral("Cannot Write Output"),
            QStringLiteral("The output %1 is a folder, not a file.").arg(quoted(outputFile)) +
                PleaseChooseAnother,
            true};
    // access asks the kernel about the file itself, so ownership, mode bits and read-only mounts
    // all count.
    if (::access(QFile::encodeName(outputFile).constData(), W_OK) != 0) {
        const QString reason = qt_error_string(errno);
        return StartRefusal{QStringLiteral("Cannot Write Output"),
                            QStringLiteral("The output file %1 cannot be replaced (%2).")
                                    .arg(quoted(outputFile), reason) +
                                PleaseChooseAnother,
                            true};
    }
    return std::nullopt;
}

std::optional<StartRefusal> CheckOutputNameFits(const QString& outputFile) {
    const QString folder = FolderPart(outputFile);
    // The limits count bytes of the name as stored, not characters.
    const qsizetype nameBytes = QFile::encodeName(FileNamePart(outputFile)).size();
    const long nameMax = pathLimit(folder, _PC_NAME_MAX, NAME_MAX);
    // NAME_MAX is used when pathconf gives no limit for this folder.
    if (nameBytes > nameMax)
        return StartRefusal{
            QStringLiteral("Output Name Too Long"),
            QStringLiteral("The output file name is %1 bytes long, but the file system of %2 "
                           "holds names of at most %3 bytes. Please specify a shorter output "
                           "file name.")
                .arg(nameBytes)
                .arg(quoted(folder))
                .arg(nameMax),
            true};
    const qsizetype pathBytes = QFile::encodeName(outputFile).size();
    const long pathMax = pathLimit(folder, _PC_PATH_MAX, PATH_MAX);
    // The path limit counts the terminating null byte, so the longest usable path is one byte
    // shorter. For example, with pathMax 4096 a 4096-byte path is refused, and the message says at
    // most 4095.
    if (pathBytes >= pathMax)
        return StartRefusal{
            QStringLiteral("Output Name Too Long"),
            QStringLiteral("The output path is %1 bytes long; at most %2 are possible here. "
                           "Please specify a shorter output file name or folder.")
                .arg(pathBytes)
                .arg(pathMax - 1),
            true};
    return std::nullopt;
}

std::optional<StartRefusal> CheckOutputIsNoInput(const QString& outputFile,
                                                 const QList<JobEntry>& entries,
                                                 bool writesBesideExisting) {
    // Under the rename choice an existing output stays and the join writes beside it.
    const QFileInfo output(outputFile);
    if (writesBesideExisting || !output.exists())
        return std::nullopt;
    // The output exists at this point, so its canonical path is not empty. An input that does not
    // exist has an empty canonical path and never matches it.
    const QString canonicalOutput = output.canonicalFilePath();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& input = entries[i].inputFile;
        // The canonical comparison catches symbolic links and different spellings of one path.
        // sameFile also catches hard links, whose canonical paths differ.
        if (QFileInfo(input).canonicalFilePath() == canonicalOutput || sameFile(input, outputFile))
            return StartRefusal{
                QStringLiteral("Output Is an Input"),
                QStringLiteral("The output file %1 is also video %2 of the Task List; joining "
                               "would overwrite it.")
                        .arg(quoted(outputFile))
                        .arg(i + 1) +
                    PleaseChooseAnother,
                true};
    }
    return std::nullopt;
}

std::optional<StartRefusal> FirstStartRefusal(const StartCheckInput& input) {
    if (auto refusal =
            CheckOutputWritable(input.outputFile, input.writesBesideExisting, input.programName))
        return refusal;
    if (auto refusal = CheckOutputNameFits(input.outputFile))
        return refusal;
    if (auto refusal =
            CheckOutputIsNoInput(input.outputFile, input.entries, input.writesBesideExisting))
        return refusal;
    // The encoding choices are checked only after all output checks pass. input.choices must not
    // be null here, because it is dereferenced.
    return CheckEncodingChoices(input.profilePath, *input.choices);
}

bool PassesStartChecks(const QString& outputFile, const JobRequest& request,
                       const QString& profilePath, const JoinJobContext& context) {
    StartCheckInput input;
    input.outputFile = outputFile;
    input.entries = request.entries;
    // Only the Rename policy counts as writing beside an existing output; every other policy is
    // checked as if it replaced that output.
    input.writesBesideExisting = context.preferences->overwrite == OverwritePolicy::Rename;
    input.profilePath = profilePath;
    input.choices = context.choices;
    input.programName = context.info.programName;
    const std::optional<StartRefusal> refusal = FirstStartRefusal(input);
    if (!refusal)
        return true;
    context.prompter->information(refusal->caption, refusal->text);
    // The focus moves after the box is closed, so it lands where the user makes the change.
    if (refusal->focusOutput)
        context.view->focusOutputFile();
    return false;
}
