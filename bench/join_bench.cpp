// Runs whole join jobs without a window and compares each with a fair single
// pass: the one ffmpeg run that does the same join with the same filters and
// the same encoder settings (the encoder's own one-run plan on the original
// clips, recorded once and then run as plain ffmpeg). The two alternate, round
// by round, and the medians of their ratios are reported, with the CPU time
// both used, the picture's PSNR against the single pass piece by piece, the
// output's bit rate, the temp folder's peak, the memory of the encoder and its
// children, and the longest UI-thread work on one event during the job.
//
// Usage: join_bench [--rounds N] [--busy] [--long-seconds S] [case ...]
//   cases: long (4 x 60 s), short8 (8 x 15 s), short2 (2 x 15 s), matching
//   --busy: two processes that keep both processors busy run beside it

#include "bench/benchCases.h"
#include "bench/outputCompare.h"
#include "bench/resourceWatch.h"
#include "core/engine/encoderCommand.h"
#include "core/engine/jobView.h"
#include "core/engine/joinJob.h"
#include "core/engine/optionBuilder.h"
#include "core/engine/powerOff.h"
#include "core/profiles/encodingChoices.h"
#include "core/shell/preferences.h"
#include "core/tasks/taskListModel.h"
#include "core/tasks/timeText.h"
#include "tests/support/eventCost.h"
#include "tests/support/fakePrompter.h"
#include "tests/support/recordingOpener.h"
#include "tests/support/testAppDir.h"
#include "tests/support/testMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

// The shipped general AVI profile (MPEG-4 at 640x480 with MP3), its bit rate
// set to 1000 kbit/s as a user would type it in Output Settings.
const QString BenchProfileName = QStringLiteral("AVI - MPEG-4 and MP3");
// The bit rate typed into the profile's video box in main. It is also printed beside the measured
// bit rate.
constexpr double ProfileKbps = 1000;
// The frame rate of the job's pieces. It must agree with the literal "30" that RecordSinglePass
// adds. It also turns each clip's seconds into frame counts for the comparison.
constexpr double OutputFps = 30;

// Takes the place of the main window. The job's output file text is kept in `output`, and every
// request to focus, lock or close is dropped, so the job runs with no widgets.
class HeadlessView final : public JobView {
public:
    QString output;
    void setOutputFileText(const QString& text) override { output = text; }
    void focusTaskList() override {}
    void focusOutputFile() override {}
    void LockControls() override {}
    void UnlockControls() override {}
    void closeMainWindow() override {}
};

// Power off requests do nothing here, so a benchmark run never shuts the machine down.
class NoPowerOff final : public PowerOff {
public:
    void powerOff() override {}
};

// For example, 2 s and 500000 µs give 2.5.
double Seconds(const timeval& time) {
    return double(time.tv_sec) + time.tv_usec / 1e6;
}

// CPU time of the finished children (and theirs), which is where the work is.
double ChildrenCpuSeconds() {
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for. A reading is
    // therefore complete only after every process of the run has finished.
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The UI thread's own CPU time (the watch's thread is not the job's).
double UiThreadCpuSeconds() {
    timespec now{};
    // Counts only the calling thread, so work done on other threads, such as ResourceWatch's, is
    // left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// One run's results. Fields a run cannot measure stay 0: the single pass sets no scratchPeak and
// no event.
struct Measure {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    long long scratchPeak = 0;
    long long memoryPeak = 0;
    double longestEventMs = 0;
    QString longestEvent;
};

// Shared by every run. The pointers are borrowed from main, which keeps them alive for the whole
// benchmark.
struct Bench {
    EventCostApplication* app = nullptr;
    TestAppDir* dir = nullptr;
    EncodingChoices* choices = nullptr; // the profile as every job uses it
    QString options;                    // the join's option string, as the job builds it
};

// Builds a fresh task list, preferences and host for each run, so rounds share no state, then
// spins a local event loop until the job ends.
Measure RunJob(const Bench& bench, const BenchCase& benchCase, const QString& output) {
    TaskListModel tasks;
    for (const BenchClip& clip : benchCase.clips) {
        const int row = tasks.appendEmptyRow();
        ltvItemData item;
        item.InputFile = bench.dir->filePath(clip.name);
        // Each length is read from the clip itself. For example, 15000 ms becomes 15.0 s before it
        // is written as time text.
        item.LengthText = SecondsToTimeText(ReadMediaFacts(item.InputFile).durationMs / 1000.0);
        item.StatusText = QStringLiteral("OK");
        tasks.WriteTaskItem(row, TaskField::All, item);
    }
    Preferences preferences;
    // The temp folder lies inside the bench folder, where ResourceWatch measures its peak size.
    preferences.tempDir = bench.dir->filePath(QStringLiteral("temp/"));
    // Overwrite lets each round replace the previous round's output without a question. openDir
    // false keeps the opener from being asked to show the folder.
    preferences.overwrite = OverwritePolicy::Overwrite;
    preferences.openDir = false;
    FakePrompter prompter;
    RecordingOpener opener;
    NoPowerOff powerOff;
    HeadlessView host;
    host.output = output;
    JoinJobContext context{bench.dir->info(), &tasks,  bench.choices, &preferences,
                           &prompter,         &opener, &powerOff,     &host};
    JoinJob job(context);

    Measure measure;
    QEventLoop loop;
    // Only the Completed ending counts as success. The connection is made before the start, so an
    // ending is never missed.
    QObject::connect(&job, &JoinJob::ended, &loop, [&](JoinJob::Ending ending) {
        measure.ok = ending == JoinJob::Ending::Completed;
        loop.quit();
    });
    ResourceWatch watch(preferences.tempDir, bench.dir->path());
    QElapsedTimer wall;
    const double childrenBefore = ChildrenCpuSeconds();
    const double uiBefore = UiThreadCpuSeconds();
    // The start is queued, so it runs inside loop.exec(). An ended signal emitted during start
    // then still reaches a running loop, because a quit called before exec would be lost. Costs
    // are reset and the timer started there too, so the set-up above is not measured.
    QTimer::singleShot(0, &job, [&] {
        bench.app->resetCosts();
        wall.start();
        job.start({host.output, BenchProfileName, JobRequest::EntriesOf(tasks)});
    });
    loop.exec();
    measure.wall = wall.elapsed() / 1000.0;
    // Adds the children's CPU time to the UI thread's. For example, children going from 40.0 to
    // 52.5 s and the UI thread from 1.0 to 1.3 s give 12.8 s.
    measure.cpu = ChildrenCpuSeconds() - childrenBefore + UiThreadCpuSeconds() - uiBefore;
    watch.stop();
    measure.scratchPeak = watch.peakScratchBytes();
    measure.memoryPeak = watch.peakChildMemoryBytes();
    measure.longestEventMs = bench.app->longestEventMs();
    measure.longestEvent = bench.app->longestEvent();
    // On failure, the texts the job asked the prompter to show are printed, since they explain why
    // it stopped.
    if (!measure.ok)
        std::fprintf(stderr, "join_bench: the job did not complete: %s\n",
                     qPrintable(prompter.texts().join(QLatin1Char('\n'))));
    return measure;
}

// The encoder's one-run plan for the original clips with the join's options:
// run once through a stand-in `ffmpeg` first in PATH that writes down its
// arguments and hands them to the real one.
QStringList RecordSinglePass(const Bench& bench, const BenchCase& benchCase,
                             const QString& output) {
    const QString bin = bench.dir->filePath(QStringLiteral("recorder/"));
    const QString record = bench.dir->filePath(QStringLiteral("single-pass.args"));
    QDir().mkpath(bin);
    QFile::remove(record);
    // The recorder writes each argument followed by a NUL byte, so arguments holding blanks
    // survive. It then execs /usr/bin/ffmpeg with the same arguments, so the single pass really
    // runs. The > truncates the file on each call, so only the last ffmpeg call's arguments
    // remain.
    const QString script = bench.dir->writeFile(
        QStringLiteral("recorder/ffmpeg"),
        QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexec /usr/bin/ffmpeg \"$@\"\n")
            .arg(record)
            .toUtf8());
    // Without the owner's execute bit, the encoder could not run the recorder from PATH.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

    QStringList args;
    for (const BenchClip& clip : benchCase.clips)
        args << bench.dir->filePath(clip.name);
    args << QStringLiteral("-o") << output << SplitOptions(bench.options);
    // The job's pieces are 30 fps; the single pass must be too.
    if (!args.contains(QStringLiteral("-ofps")))
        args << QStringLiteral("-ofps") << QStringLiteral("30");
    QProcess encoder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Putting the recorder folder first in PATH makes the encoder's plain "ffmpeg" call resolve to
    // the recorder.
    environment.insert(QStringLiteral("PATH"),
                       bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("CORVANE_ENCODER_PARTS"), QStringLiteral("1"));
    encoder.setProcessEnvironment(environment);
    encoder.setStandardInputFile(QProcess::nullDevice());
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(bench.dir->info().encoderPath, args);
    // An empty result makes RunCase give up on the case.
    if (!encoder.waitForFinished(-1) || encoder.exitCode() != 0) {
        std::fprintf(stderr, "join_bench: the encoder's single pass failed: %s\n",
                     encoder.readAllStandardError().constData());
        return {};
    }
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList recorded;
    // The last argument also ends in a NUL, so split leaves one trailing empty entry, which is
    // removed below.
    for (const QByteArray& arg : file.readAll().split('\0'))
        recorded << QString::fromUtf8(arg);
    if (!recorded.isEmpty() && recorded.last().isEmpty())
        recorded.removeLast();
    return recorded;
}

// Runs the recorded arguments with the ffmpeg found in this process's PATH, where the recorder is
// not listed. The empty scratch folder means only child memory is watched, since a single pass has
// no temp folder.
Measure RunSinglePass(const Bench& bench, const QStringList& args) {
    Measure measure;
    ResourceWatch watch({}, bench.dir->path());
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer wall;
    const double before = ChildrenCpuSeconds();
    wall.start();
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    measure.ok = ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
    measure.wall = wall.elapsed() / 1000.0;
    // Only the children's CPU time counts, since this thread only waits.
    measure.cpu = ChildrenCpuSeconds() - before;
    watch.stop();
    measure.memoryPeak = watch.peakChildMemoryBytes();
    return measure;
}

// Takes the list by value, so sorting leaves the caller's list alone. Examples: {3,1,2} gives 2,
// {4,1,3,2} gives 2.5, and an empty list gives 0.
double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Decimal megabytes: 1500000 bytes give 1.5.
double Megabytes(long long bytes) {
    return bytes / 1e6;
}

// Makes any missing clips, records the single pass once, then runs the rounds and prints the
// report. The first failure ends the case with false.
bool RunCase(const Bench& bench, const BenchCase& benchCase, int rounds) {
    std::printf("\n== %s: %s\n", qPrintable(benchCase.name), qPrintable(benchCase.title));
    std::fflush(stdout);
    for (const BenchClip& clip : benchCase.clips) {
        QString error;
        // Clips already in the bench folder are reused, and only missing ones are made.
        if (!QFileInfo::exists(bench.dir->filePath(clip.name)) &&
            !MakeBenchClip(bench.dir->path(), clip, &error)) {
            std::fprintf(stderr, "join_bench: %s\n", qPrintable(error));
            return false;
        }
    }
    // The outputs are named after the case, for example short8-job.avi. Each round overwrites
    // them.
    const QString jobOutput = bench.dir->filePath(benchCase.name + QStringLiteral("-job.avi"));
    const QString singleOutput =
        bench.dir->filePath(benchCase.name + QStringLiteral("-single.avi"));
    const QStringList singleArgs = RecordSinglePass(bench, benchCase, singleOutput);
    if (singleArgs.isEmpty())
        return false;

    // The ratios are taken round by round, and their medians are reported, not the ratio of the
    // two medians.
    QList<double> jobWall, jobCpu, singleWall, singleCpu, wallRatio, cpuRatio;
    long long scratchPeak = 0;
    long long jobMemory = 0;
    long long singleMemory = 0;
    double longestEventMs = 0;
    QString longestEvent;
    for (int round = 1; round <= rounds; ++round) {
        // Alternate which runs first, so neither always meets a warm or a
        // cooling machine.
        Measure job;
        Measure single;
        // Odd rounds run the job first and even rounds run the single pass first.
        if (round % 2) {
            job = RunJob(bench, benchCase, jobOutput);
            single = RunSinglePass(bench, singleArgs);
        } else {
            single = RunSinglePass(bench, singleArgs);
            job = RunJob(bench, benchCase, jobOutput);
        }
        if (!job.ok || !single.ok) {
            std::fprintf(stderr, "join_bench: round %d failed (%s)\n", round,
                         job.ok ? "the single pass" : "the job");
            return false;
        }
        std::printf("  round %d: job %.2f s (CPU %.2f s), single pass %.2f s (CPU %.2f s)\n", round,
                    job.wall, job.cpu, single.wall, single.cpu);
        std::fflush(stdout);
        jobWall << job.wall;
        jobCpu << job.cpu;
        singleWall << single.wall;
        singleCpu << single.cpu;
        // For example, a job taking 50 s against a single pass taking 40 s gives 1.25.
        wallRatio << job.wall / single.wall;
        cpuRatio << job.cpu / single.cpu;
        // Peaks are the largest values over all rounds.
        scratchPeak = std::max(scratchPeak, job.scratchPeak);
        jobMemory = std::max(jobMemory, job.memoryPeak);
        singleMemory = std::max(singleMemory, single.memoryPeak);
        if (job.longestEventMs > longestEventMs) {
            longestEventMs = job.longestEventMs;
            longestEvent = job.longestEvent;
        }
    }

    QList<int> pieceFrames;
    long long largestInput = 0;
    for (const BenchClip& clip : benchCase.clips) {
        // Seconds become frame counts at 30 fps, rounded to the nearest frame: 15 s gives 450
        // frames and 60 s gives 1800.
        pieceFrames << int(clip.seconds * OutputFps + 0.5);
        largestInput = std::max(largestInput, QFileInfo(bench.dir->filePath(clip.name)).size());
    }
    // The last round's outputs are compared, because each round overwrites the files.
    const PictureComparison pictures =
        ComparePictures(jobOutput, singleOutput, pieceFrames, bench.dir->path());
    const long long outputBytes = QFileInfo(jobOutput).size();

    std::printf("  job %.2f s (CPU %.2f s), single pass %.2f s (CPU %.2f s): medians\n",
                Median(jobWall), Median(jobCpu), Median(singleWall), Median(singleCpu));
    std::printf("  ratio job / single pass: wall %.2f, CPU %.2f (medians of %d rounds)\n",
                Median(wallRatio), Median(cpuRatio), rounds);
    if (pictures.ok) {
        QStringList psnr;
        for (double piece : pictures.piecePsnr)
            psnr << QString::number(piece, 'f', 1);
        std::printf("  PSNR against the single pass, piece by piece: %s dB (%d frames compared)\n",
                    qPrintable(psnr.join(QStringLiteral(", "))), pictures.frames);
    } else {
        std::printf("  PSNR: %s\n", qPrintable(pictures.error));
    }
    std::printf("  video bit rate: %.0f kbit/s (profile %.0f), single pass %.0f kbit/s\n",
                VideoKbps(jobOutput, OutputFps), ProfileKbps, VideoKbps(singleOutput, OutputFps));
    // The temp peak is printed beside its limit, the output size plus the largest input.
    std::printf("  temp peak %.1f MB (limit: output %.1f MB + largest input %.1f MB)\n",
                Megabytes(scratchPeak), Megabytes(outputBytes), Megabytes(largestInput));
    std::printf("  memory of the encoder and its children: peak %.0f MB (single pass %.0f MB)\n",
                Megabytes(jobMemory), Megabytes(singleMemory));
    std::printf("  Longest UI-thread work on one event (its thread CPU time): %.1f ms, %s\n",
                longestEventMs, qPrintable(longestEvent));
    std::fflush(stdout);
    return true;
}

// Two processes that keep both processors busy, as another program would.
class BusyMachine final {
public:
    BusyMachine() {
        for (int i = 0; i < 2; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setStandardOutputFile(QProcess::nullDevice());
            process->start(QStringLiteral("yes"), {});
            m_processes.push_back(std::move(process));
        }
    }
    // Each process is killed and waited for, so none outlives the benchmark.
    ~BusyMachine() {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(-1);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

// Parses the options, sets up an application folder with the encoder and the profile, then runs
// each wanted case.
int main(int argc, char* argv[]) {
    EventCostApplication app(argc, argv);
    int rounds = 3;
    bool busy = false;
    double longSeconds = 60;
    QStringList wanted;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // --rounds is at least 1, so an unreadable number, which reads as 0, gives 1. An option
        // with no value after it falls through to the usage message and exit code 2.
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--busy"))
            busy = true;
        else if (args[i] == QLatin1String("--long-seconds") && i + 1 < args.size())
            longSeconds = std::max(1.0, args[++i].toDouble());
        else if (!args[i].startsWith(QLatin1Char('-')))
            wanted << args[i];
        else {
            std::fprintf(stderr, "Usage: join_bench [--rounds N] [--busy] [--long-seconds S] "
                                 "[long|short8|short2|matching ...]\n");
            return 2;
        }
    }

    // The encoder and the shipped profiles must both be installed before any job or single pass
    // can run.
    TestAppDir dir;
    if (!dir.isValid() || !dir.installEncoder() || !dir.installShippedProfiles()) {
        std::fprintf(stderr, "join_bench: cannot set up an application folder with the encoder "
                             "and the shipped profiles\n");
        return 1;
    }
    EncodingChoices choices;
    if (!choices.loadProfile(dir.info().profilesDir + BenchProfileName + QStringLiteral(".bpf"))) {
        std::fprintf(stderr, "join_bench: the shipped profile %s is missing\n",
                     qPrintable(BenchProfileName));
        return 1;
    }
    // The bit rate is typed in as a user would type it, so the job sees the same edited choices.
    choices.typeText(SettingBox::Vbitrate, QString::number(ProfileKbps));
    // The join options are built once, from the profile file and the edited choices, and shared by
    // every case.
    const Bench bench{
        &app, &dir, &choices,
        BuildEncoderOptions(dir.info().profilesDir + BenchProfileName + QStringLiteral(".bpf"),
                            choices)};
    std::printf("Profile \"%s\", join options:%s\n", qPrintable(BenchProfileName),
                qPrintable(bench.options));
    std::printf("%d alternated rounds per case%s\n", rounds,
                busy ? ", two busy processes beside it" : ", nothing else started");

    std::unique_ptr<BusyMachine> machine;
    // The busy processes start after set-up, run through every case, and are stopped when main
    // returns.
    if (busy)
        machine = std::make_unique<BusyMachine>();
    bool ok = true;
    for (const BenchCase& benchCase : BenchCases(longSeconds))
        if (wanted.isEmpty() || wanted.contains(benchCase.name))
            ok = RunCase(bench, benchCase, rounds) && ok;
    return ok ? 0 : 1;
}
