/*
 * Installs the built project once into a temporary prefix, using the cmake command and build
 * folder given as build-time macros, and then checks what that install holds. The checks cover the
 * application folder under lib/corvane with its programs, help, profiles and preferences, and the
 * links in bin/, through which the command-line tool is run. They also cover the desktop entry and
 * metainfo file, which go through their external validators, and the icons in the hicolor theme.
 * The helper run() starts external programs and collects their merged output, and pngSize() reads
 * a picture's size from its header.
 */
#include "core/base/iniFile.h"
#include "tests/support/testAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one external run; exitCode stays -1 when the tool timed out or crashed, so a check for
// 0 fails in both cases, and output holds the text shown in the failure message.
struct Run {
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end; tests may wait where the program never does.
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merging the channels puts the tool's error text into output, so a failed check prints the
    // diagnostics and not only the normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // 120000 ms is two minutes; on timeout the result keeps exitCode -1 and gets a marker text so
    // the failure message says what happened.
    if (!process.waitForFinished(120000)) {
        result.output = QStringLiteral("<did not finish>");
        return result;
    }
    // A crash reports CrashExit, and its exit code is replaced by -1 so it can never pass as
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Width and height from a PNG file's header.
QSize pngSize(const QString& path) {
    // Any failure returns a default QSize, which is invalid and so never equals QSize(size, size)
    // in the icon test.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 24 bytes cover the 8-byte signature plus the first chunk's 4-byte length and 4-byte type; in
    // a PNG that chunk is IHDR, whose width starts at byte 16 and height at byte 20.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    // Reads four bytes as a big-endian number; the uchar casts keep bytes of 0x80 and up from
    // sign-extending, e.g. bytes 00 00 01 00 give 256.
    const auto number = [&head](int at) {
        return (uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) |
               uchar(head[at + 3]);
    };
    return QSize(number(16), number(20));
}

// The application id that names the desktop entry, the metainfo file and the icons, and that the
// desktop entry's Icon key must hold.
const QString Id = QStringLiteral("org.example.corvane.Corvane");

} // namespace

// `cmake --install` into a fresh prefix gives an application folder that works
// from its links in bin/, and what a Linux desktop needs to list the program.
class TestInstallTree final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        // The install runs once for all tests; if it fails here, QTest runs none of the test
        // functions, so they all read the same finished tree.
        const Run install = run(QStringLiteral(CORVANE_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(CORVANE_BUILD_DIR),
                                 QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void applicationFolderIsComplete() {
        // The trailing slash lets program names be appended directly.
        const QString app = m_prefix.filePath(QStringLiteral("lib/corvane/"));
        // asapi.dll must carry the executable permission like the two programs.
        for (const char* program : {"corvane", "corvane-cli", "asapi.dll"})
            QVERIFY2(QFileInfo(app + QLatin1String(program)).isExecutable(), program);
        // The size check fails for a missing or empty help file alike.
        QVERIFY(QFileInfo(app + QStringLiteral("CorvaneHelp.chm")).size() > 0);
        // Both name lists come back in the same default name order, so the compare checks that the
        // installed and the source profile sets match file for file.
        const QStringList profiles =
            QDir(app + QStringLiteral("Profiles")).entryList({QStringLiteral("*.bpf")});
        QCOMPARE(profiles, QDir(TestAppDir::sourceDir() + QStringLiteral("resources/Profiles"))
                               .entryList({QStringLiteral("*.bpf")}));
        // The shipped preferences, not whatever the build folder's copy holds by now.
        QFile installed(app + QStringLiteral("Preferences.ini"));
        QFile shipped(TestAppDir::sourceDir() +
                      QStringLiteral("resources/preferences/Preferences.ini"));
        QVERIFY(installed.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
        // Byte-for-byte compare of the installed and the shipped preferences.
        QCOMPARE(installed.readAll(), shipped.readAll());
        // No temp folder is installed: a read-only copy could not use it.
        QVERIFY(!QFileInfo::exists(app + QStringLiteral("temp")));
    }

    // The links in bin/ start the programs in the application folder, which
    // then find their files beside themselves.
    void linksStartTheProgramsInTheirFolder() {
        for (const char* program : {"corvane", "corvane-cli"}) {
            const QFileInfo link(m_prefix.filePath(QStringLiteral("bin/")) +
                                 QLatin1String(program));
            QVERIFY2(link.isSymLink(), program);
            // canonicalFilePath follows every link, so each bin/ link must lead to the real
            // program in lib/corvane.
            QCOMPARE(link.canonicalFilePath(),
                     QFileInfo(m_prefix.filePath(QStringLiteral("lib/corvane/")) +
                               QLatin1String(program))
                         .canonicalFilePath());
        }
        // Run through the link, so the tool must find its profiles beside its real location, not
        // beside the link.
        const Run profiles = run(m_prefix.filePath(QStringLiteral("bin/corvane-cli")),
                                 {QStringLiteral("--list-profiles")});
        QVERIFY2(profiles.exitCode == 0, qPrintable(profiles.output));
        QVERIFY2(profiles.output.contains(QLatin1String("MP4 - H.264 and AAC")),
                 qPrintable(profiles.output));
    }

    void desktopEntryIsValid() {
        const QString entry = m_prefix.filePath(QStringLiteral("share/applications/")) + Id +
                              QStringLiteral(".desktop");
        const Run check = run(QStringLiteral("desktop-file-validate"), {entry});
        // The validator can print hints and still exit with 0, so empty output is required as
        // well.
        QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));
        const IniFile desktop(entry);
        const QString section = QStringLiteral("Desktop Entry");
        // The %F field code lets a launcher pass several files at once.
        QCOMPARE(desktop.readString(section, QStringLiteral("Exec"), QString()),
                 QStringLiteral("corvane %F"));
        QCOMPARE(desktop.readString(section, QStringLiteral("Icon"), QString()), Id);
        // "Open with" lists the program for every input type.
        const QStringList types = desktop.readString(section, QStringLiteral("MimeType"), QString())
                                      .split(QLatin1Char(';'));
        for (const char* type : {"video/x-msvideo", "video/mpeg", "video/mp4", "video/x-ms-wmv",
                                 "video/quicktime", "video/x-ms-asf"})
            QVERIFY2(types.contains(QLatin1String(type)), type);
    }

    void softwareCentreEntryIsValid() {
        const QString metainfo = m_prefix.filePath(QStringLiteral("share/metainfo/")) + Id +
                                 QStringLiteral(".metainfo.xml");
        // --no-net keeps the validation offline, so it does not depend on a network.
        const Run check = run(QStringLiteral("appstreamcli"),
                              {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    void iconsInTheHicolorTheme() {
        const QString icons = m_prefix.filePath(QStringLiteral("share/icons/hicolor/"));
        QFile svg(icons + QStringLiteral("scalable/apps/") + Id + QStringLiteral(".svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
        // "%1x%1" takes the same number twice, giving folders such as 48x48/apps and 256x256/apps.
        for (int size : {48, 256})
            QCOMPARE(pngSize(icons + QStringLiteral("%1x%1/apps/").arg(size) + Id +
                             QStringLiteral(".png")),
                     QSize(size, size));
    }

private:
    // Made when the test object is built and removed with its contents when the object goes, so
    // each run installs into a fresh, empty prefix.
    QTemporaryDir m_prefix;
};

// No QApplication is needed: these tests only run processes and read files.
QTEST_GUILESS_MAIN(TestInstallTree)
#include "test_installTree.moc"
