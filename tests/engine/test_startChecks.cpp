// What Start refuses after its own four checks, before anything is locked or
// converted: the checks on their own, then through a job with the real encoder
// installed, where a refusal must leave every encoder unstarted.
#include "core/engine/encodingChecks.h"
#include "core/engine/startChecks.h"
#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "tests/engine/jobFixtures.h"
#include "tests/shell/readOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

// Choices the encoder takes, as a profile with a lavc audio codec gives them.
void useWorkableChoices(EncodingChoices& choices) {
    // Fills choices the encoding checks accept: a selected frame size, typed bitrates of 800 and
    // 128, a 44100 Hz rate, and "AC3" as the only, selected, audio codec caption.
    choices.sizeMode = SizeMode::SelectSize;
    choices.box(SettingBox::Vbitrate).typedText = QStringLiteral("800");
    choices.box(SettingBox::Abitrate).typedText = QStringLiteral("128");
    choices.box(SettingBox::Srate).typedText = QStringLiteral("44100");
    choices.box(SettingBox::Acodec).entries = {QStringLiteral("AC3")};
    choices.box(SettingBox::Acodec).selected = 0;
}

// Gives "caption|text" for a refusal and an empty string for none, for failure messages and for
// comparing with a row's expected refusal.
QString joined(const std::optional<StartRefusal>& refusal) {
    return refusal ? refusal->caption + QLatin1Char('|') + refusal->text : QString();
}

} // namespace

// Tests FirstStartRefusal on output paths and CheckEncodingChoices on encoding choices, then a
// full Start through the job fixture.
class TestStartChecks final : public QObject {
    Q_OBJECT

private slots:
    // Output paths, each in a folder of its own under a temporary application folder.
    void outputChecks_data() {
        // Every row but the proc one writes its output into its own "case" folder beside two small
        // inputs, in0.avi and in1.avi.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("rename"); // the overwrite choice writes beside an existing output
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("phrase"); // part of the text; "@" is the case's folder

        // An empty caption means no refusal is expected.
        QTest::newRow("a plain new file") << "plain" << false << ""
                                          << "";
        QTest::newRow("read-only folder") << "read-only" << false << "Cannot Write Output"
                                          << "Corvane cannot write into the folder \"@\"";
        // Not even root may make files here, whatever the folder's bits say.
        QTest::newRow("a folder of the kernel's") << "proc" << false << "Cannot Write Output"
                                                  << "cannot write into the folder \"/proc\"";
        // 296 letters plus ".avi" make a 300-byte name, over the 255 bytes the message names.
        QTest::newRow("name of 300 characters")
            << "long name" << false << "Output Name Too Long"
            << "The output file name is 300 bytes long, but the file system of \"@\" holds names "
               "of at most 255 bytes.";
        // 251 letters plus ".avi" make exactly 255 bytes, which still fits.
        QTest::newRow("name of 255 characters fits") << "255 name" << false << ""
                                                     << "";
        // é takes two bytes in UTF-8, so 100 letters are 200 bytes and fit while 200 letters are
        // 400 bytes and are refused: the length is counted in bytes, not letters.
        QTest::newRow("name of 100 two-byte letters") << "wide name" << false << ""
                                                      << "";
        QTest::newRow("name of 200 two-byte letters")
            << "wider name" << false << "Output Name Too Long"
            << "is 400 bytes long";
        QTest::newRow("path beyond the system's limit")
            << "deep path" << false << "Output Name Too Long"
            << "The output path is";
        // in1.avi is the second entry, so the message calls it video 2.
        QTest::newRow("output is an input")
            << "input" << false << "Output Is an Input"
            << "The output file \"@/in1.avi\" is also video 2 of the Task List; joining would "
               "overwrite it. Please specify another output file.";
        // A symbolic link "alias" to the case folder makes alias/in0.avi a different path to the
        // same file, and the check still finds video 1.
        QTest::newRow("output is an input under another name")
            << "input by link" << false << "Output Is an Input"
            << "is also video 1";
        // A hard link has no path in common with the input, yet names the same file.
        QTest::newRow("output is a hard link to an input")
            << "input by hard link" << false << "Output Is an Input"
            << "is also video 1";
        // With writesBesideExisting set, the output matching an input is not refused.
        QTest::newRow("output is an input, rename writes beside it") << "input" << true << ""
                                                                     << "";
        // A folder at the output path is refused as not a file.
        QTest::newRow("output is a folder") << "folder" << false << "Cannot Write Output"
                                            << "is a folder, not a file.";
    }
    void outputChecks() {
        QFETCH(QString, setup);
        QFETCH(bool, rename);
        QFETCH(QString, caption);
        QFETCH(QString, phrase);

        // A fresh temporary application folder for each row.
        TestAppDir app;
        const QString folder = app.filePath(QStringLiteral("case"));
        QVERIFY(QDir().mkpath(folder));
        QList<JobEntry> entries;
        for (const char* name : {"in0.avi", "in1.avi"})
            entries.append({app.writeFile(QStringLiteral("case/") + QLatin1String(name), "v"), 1});
        QString output = folder + QStringLiteral("/joined.avi");
        // Held until the end of the test, so the case folder stays read-only while the checks run.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (setup == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            // Where the folder cannot actually be made read-only, the row is skipped rather than
            // expected to fail.
            if (!readOnly->isEffective())
                QSKIP("this machine cannot make a folder read-only");
        } else if (setup == QLatin1String("proc")) {
            output = QStringLiteral("/proc/joined.avi");
        } else if (setup == QLatin1String("long name")) {
            output =
                folder + QLatin1Char('/') + QString(296, QLatin1Char('n')) + QStringLiteral(".avi");
        } else if (setup == QLatin1String("255 name")) {
            output =
                folder + QLatin1Char('/') + QString(251, QLatin1Char('n')) + QStringLiteral(".avi");
        } else if (setup == QLatin1String("wide name") || setup == QLatin1String("wider name")) {
            const int letters = setup == QLatin1String("wide name") ? 100 : 200;
            // No extension here, so the byte count comes from the letters alone.
            output = folder + QLatin1Char('/') + QString(letters, QChar(0x00e9));
        } else if (setup == QLatin1String("deep path")) {
            // A folder that exists, and a name that fits, but together too long.
            output = folder;
            // Adds 200-letter folders until the path is at least 3850 long; every part stays under
            // 255 bytes, so mkpath succeeds, and the 251-byte name below takes the whole path past
            // Linux's 4096-byte PATH_MAX.
            while (output.size() < 3850)
                output += QLatin1Char('/') + QString(200, QLatin1Char('d'));
            QVERIFY(QDir().mkpath(output));
            output += QLatin1Char('/') + QString(246, QLatin1Char('j')) + QStringLiteral(".avi");
        } else if (setup == QLatin1String("input")) {
            output = entries[1].inputFile;
        } else if (setup == QLatin1String("input by link")) {
            QVERIFY(QFile::link(folder, app.filePath(QStringLiteral("alias"))));
            output = app.filePath(QStringLiteral("alias/in0.avi"));
        } else if (setup == QLatin1String("input by hard link")) {
            // link() creates a second name for in0.avi at the output path and returns 0 on
            // success.
            QVERIFY(::link(QFile::encodeName(entries[0].inputFile).constData(),
                           QFile::encodeName(output).constData()) == 0);
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(output));
        }

        EncodingChoices choices;
        useWorkableChoices(choices);
        StartCheckInput input;
        input.outputFile = output;
        input.entries = entries;
        input.writesBesideExisting = rename;
        // This profile path is never written in this test.
        input.profilePath = app.filePath(QStringLiteral("Profiles/none.bpf"));
        input.choices = &choices;
        input.programName = QStringLiteral("Corvane");
        // The first refusal found, or none when all checks pass.
        const std::optional<StartRefusal> refusal = FirstStartRefusal(input);
        if (caption.isEmpty()) {
            QVERIFY2(!refusal, qPrintable(joined(refusal)));
            return;
        }
        QVERIFY(refusal);
        QCOMPARE(refusal->caption, caption);
        // The row's "@" becomes the case folder before the search; QString::replace changes phrase
        // itself.
        QVERIFY2(refusal->text.contains(phrase.replace(QLatin1Char('@'), folder)),
                 qPrintable(refusal->text));
        // Every refusal in this test concerns the output, and each asks for focus on the output
        // field; the encoding refusals below expect the opposite.
        QVERIFY(refusal->focusOutput);
    }

    // The encoding choices as the option builder passes them; a row changes
    // workable choices in one respect. Profile values come from a small
    // profile whose entries the row selects.
    void encodingChoices_data() {
        // The row's box column selects which single choice differs from the workable defaults.
        QTest::addColumn<QString>("box");    // what the row changes
        QTest::addColumn<QString>("value");  // typed text, or the profile value of entry 0
        QTest::addColumn<QString>("acodec"); // caption and profile value, "MP2=mp2"
        QTest::addColumn<QString>("srate");
        // The expected text is compared whole, after the hint that every encoding refusal carries
        // is added.
        QTest::addColumn<QString>("refusal"); // "caption|text" without the hint; empty: none

        // Most rows use AC3, written as caption and profile value.
        const QString ac3 = QStringLiteral("AC3=ac3");
        QTest::newRow("workable") << ""
                                  << "" << ac3 << "44100"
                                  << "";
        QTest::newRow("empty video bitrate") << "vbitrate"
                                             << "" << ac3 << "44100"
                                             << "Invalid Video Bitrate|No video bitrate is set.";
        QTest::newRow("video bitrate not a number")
            << "vbitrate"
            << "fast" << ac3 << "44100"
            << "Invalid Video Bitrate|The video bitrate \"fast\" is not a whole number.";
        QTest::newRow("video bitrate 0")
            << "vbitrate"
            << "0" << ac3 << "44100"
            << "Invalid Video Bitrate|The video bitrate must be at least 1 kbit/s, not 0.";
        // One above the largest bitrate the checks accept is refused.
        QTest::newRow("video bitrate beyond the encoder")
            << "vbitrate"
            << "100000001" << ac3 << "44100"
            << "Invalid Video Bitrate|The video bitrate must be at most 100000000 kbit/s, not "
               "100000001.";
        QTest::newRow("height -5")
            << "height"
            << "-5" << ac3 << "44100"
            << "Invalid Height|The output height must be at least 2 pixels, not -5.";
        QTest::newRow("width 0") << "width"
                                 << "0" << ac3 << "44100"
                                 << "Invalid Width|The output width must be at least 2 pixels, "
                                    "not 0.";
        // A manual width of 720 with the default height of 480 passes.
        QTest::newRow("manual size that fits") << "width"
                                               << "720" << ac3 << "44100"
                                               << "";
        // A profile size is refused unless both sides are whole numbers from 2 to 8192 in
        // width:height form: a zero side and a missing height both fail.
        QTest::newRow("profile size 0:480")
            << "size"
            << "0:480" << ac3 << "44100"
            << "Invalid Frame Size|The output size \"0:480\" cannot be used: width and height "
               "must be whole numbers of pixels from 2 to 8192, written as width:height.";
        QTest::newRow("profile size without height")
            << "size"
            << "640" << ac3 << "44100"
            << "Invalid Frame Size|The output size \"640\" "
               "cannot be used: width and height must be "
               "whole numbers of pixels from 2 to 8192, "
               "written as width:height.";
        // An empty sample rate is not refused, while 0 and words are.
        QTest::newRow("empty sample rate keeps the inputs' rate") << ""
                                                                  << "" << ac3 << ""
                                                                  << "";
        QTest::newRow("sample rate 0")
            << ""
            << "" << ac3 << "0"
            << "Invalid Sample Rate|The sample rate must be at least 1000 Hz, not 0.";
        QTest::newRow("sample rate in words")
            << ""
            << "" << ac3 << "high"
            << "Invalid Sample Rate|The sample rate \"high\" is not a whole number.";
        // The limit comes from the wmav2 value, with the caption "WMA" naming it in the message.
        QTest::newRow("WMA above 48 kHz")
            << ""
            << ""
            << "WMA=wmav2"
            << "96000"
            << "Invalid Sample Rate|WMA audio takes a sample rate of at most 48000 Hz, not 96000.";
        QTest::newRow("empty audio bitrate") << "abitrate"
                                             << "" << ac3 << "44100"
                                             << "Invalid Audio Bitrate|No audio bitrate is set.";
        QTest::newRow("audio bitrate -1")
            << "abitrate"
            << "-1" << ac3 << "44100"
            << "Invalid Audio Bitrate|The audio bitrate must be at least 1 kbit/s, not -1.";
        // At 44100 Hz MP2 takes only the listed bitrates, so 100 is refused.
        QTest::newRow("MP2 bitrate outside its table")
            << "abitrate"
            << "100"
            << "MP2=mp2"
            << "44100"
            << "Invalid Audio Bitrate|MP2 audio at 44100 Hz takes only these bitrates (kbit/s): "
               "32, 48, 56, 64, 80, 96, 112, 128; not 100.";
        // 384 is not refused here: MP2 bitrates above 128 pass, limited to 128.
        QTest::newRow("MP2 above 128 is limited to 128") << "abitrate"
                                                         << "384"
                                                         << "MP2=mp2"
                                                         << "48000"
                                                         << "";
        // 8 kbit/s is in the table for 22050 Hz, so it passes.
        QTest::newRow("MP2 at a low rate takes its own table") << "abitrate"
                                                               << "8"
                                                               << "MP2=mp2"
                                                               << "22050"
                                                               << "";
        // With no rate set, the accepted list merges both tables, and 100 is still absent.
        QTest::newRow("MP2 with the inputs' rate takes either table")
            << "abitrate"
            << "100"
            << "MP2=mp2"
            << ""
            << "Invalid Audio Bitrate|MP2 audio takes only these bitrates (kbit/s): 8, 16, 24, "
               "32, 40, 48, 56, 64, 80, 96, 112, 128; not 100.";
        QTest::newRow("WMA below 24 kbit/s")
            << "abitrate"
            << "16"
            << "WMA=wmav2"
            << "44100"
            << "Invalid Audio Bitrate|WMA audio needs an audio bitrate of at least 24 kbit/s, "
               "not 16.";
        // MP3 and PCM do not use the audio bitrate box, so an empty one is no refusal for them.
        QTest::newRow("MP3 does not use the audio bitrate") << "abitrate"
                                                            << ""
                                                            << "MP3=mp3lame"
                                                            << "44100"
                                                            << "";
        QTest::newRow("PCM does not use the audio bitrate") << "abitrate"
                                                            << ""
                                                            << "PCM=pcm"
                                                            << "44100"
                                                            << "";
        // The checks accept only the lower-case modes vbr, abr and cbr.
        QTest::newRow("MP3 mode the encoder does not know")
            << "mp3 mode"
            << "VBR"
            << "MP3=mp3lame"
            << "44100"
            << "Invalid MP3 Mode|The MP3 mode \"VBR\" is not one the encoder knows (vbr, abr or "
               "cbr).";
        // 500 is above the 320 kbit/s the message names for LAME.
        QTest::newRow("MP3 bitrate beyond LAME")
            << "mp3 bitrate"
            << "500"
            << "MP3=mp3lame"
            << "44100"
            << "Invalid MP3 Bitrate|The MP3 bitrate must be at most 320 kbit/s, not 500.";
        QTest::newRow("no channels") << "channels"
                                     << "0" << ac3 << "44100"
                                     << "Invalid Channels|The number of channels must be at "
                                        "least 1, not 0.";
    }
    void encodingChoices() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, acodec);
        QFETCH(QString, srate);
        QFETCH(QString, refusal);

        // "MP2=mp2" splits into the caption "MP2" and the profile value "mp2".
        const QStringList codec = acodec.split(QLatin1Char('='));
        // The other profile values default to abr, 192, 320:240 and 2 channels unless the row's
        // box names them.
        const QString mode = box == QLatin1String("mp3 mode") ? value : QStringLiteral("abr");
        const QString mp3Bitrate =
            box == QLatin1String("mp3 bitrate") ? value : QStringLiteral("192");
        const QString size = box == QLatin1String("size") ? value : QStringLiteral("320:240");
        const QString channels = box == QLatin1String("channels") ? value : QStringLiteral("2");
        TestAppDir app;
        // A one-entry profile: value0 of each section is the row's value or the default, placed in
        // order %1 to %5.
        const QString profile = app.writeFile(
            QStringLiteral("Profiles/Case.bpf"),
            QStringLiteral("[Video Size]\nvalue0=%1\n[Audio Codec]\nvalue0=%2\n[MP3 Encode]\n"
                           "value0=%3\n[ABR CBR Bitrate]\nvalue0=%4\n[Channels]\nvalue0=%5\n")
                .arg(size, codec[1], mode, mp3Bitrate, channels)
                .toUtf8());

        EncodingChoices choices;
        useWorkableChoices(choices);
        // Selecting entry 0 in these boxes makes the checks read the profile's value0 for each.
        for (SettingBox b : {SettingBox::VideoSize, SettingBox::EncodeTo, SettingBox::Bitrate,
                             SettingBox::Channels}) {
            choices.box(b).entries = {QStringLiteral("entry")};
            choices.box(b).selected = 0;
        }
        // Only the caption changes; the selection of entry 0 set by useWorkableChoices stays.
        choices.box(SettingBox::Acodec).entries = {codec[0]};
        choices.box(SettingBox::Srate).typedText = srate;
        if (box == QLatin1String("vbitrate"))
            choices.box(SettingBox::Vbitrate).typedText = value;
        if (box == QLatin1String("abitrate"))
            choices.box(SettingBox::Abitrate).typedText = value;
        // Switches to a manual size, keeping the other side at 640 or 480.
        if (box == QLatin1String("width") || box == QLatin1String("height")) {
            choices.sizeMode = SizeMode::ManualSize;
            choices.width = box == QLatin1String("width") ? value : QStringLiteral("640");
            choices.height = box == QLatin1String("height") ? value : QStringLiteral("480");
        }

        const std::optional<StartRefusal> found = CheckEncodingChoices(profile, choices);
        if (refusal.isEmpty()) {
            QVERIFY2(!found, qPrintable(joined(found)));
            return;
        }
        // Every encoding refusal ends with the same hint pointing at the Output Settings.
        QCOMPARE(joined(found),
                 refusal + QStringLiteral(" Please change it in the Output Settings (the "
                                          "\"Setting\" button) or choose another profile."));
        // Encoding refusals do not ask for focus on the output field.
        QVERIFY(!found->focusOutput);
    }

    // No entry of any list of a shipped profile is refused, whichever is chosen.
    void everyShippedChoiceIsWorkable() {
        TestAppDir app;
        // Skips when the shipped profiles cannot be installed into the application folder.
        if (!app.installShippedProfiles())
            QSKIP("the shipped profiles are not built into the application folder");
        const QStringList names = ProfileCatalogue(app.info().profilesDir);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            const QString path = ProfilePathFor(app.info().profilesDir, name);
            EncodingChoices choices;
            // Each profile's own defaults are checked before any entry is changed.
            QVERIFY(choices.loadProfile(path));
            QVERIFY2(!CheckEncodingChoices(path, choices), qPrintable(name));
            for (int b = 0; b < SettingBoxCount; ++b) {
                const auto box = static_cast<SettingBox>(b);
                // A snapshot of the loaded choices, restored after each box, so every entry is
                // tried with all other boxes at their defaults.
                const SavedSettings loaded = SavedSettings::take(choices);
                for (int entry = 0; entry < choices.box(box).entries.size(); ++entry) {
                    // chooseEntry selects one entry; a refusal is reported with profile, section
                    // and entry.
                    choices.chooseEntry(box, entry);
                    const auto found = CheckEncodingChoices(path, choices);
                    QVERIFY2(!found,
                             qPrintable(name + QStringLiteral(": ") +
                                        EncodingChoices::sectionName(box) + QStringLiteral(" ") +
                                        choices.box(box).entries[entry] + QStringLiteral(": ") +
                                        joined(found)));
                }
                loaded.restoreInto(choices);
            }
        }
    }

    void refusedJobsStartNoEncoder_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("caption");
        // The window events recorded after Start, in order.
        QTest::addColumn<QStringList>("events"); // of the window, after Start
        const QStringList listThenOutput{QStringLiteral("focus list"),
                                         QStringLiteral("focus output")};
        QTest::newRow("read-only output folder") << "read-only"
                                                 << "Cannot Write Output" << listThenOutput;
        QTest::newRow("name of 300 characters") << "long name"
                                                << "Output Name Too Long" << listThenOutput;
        // Overwrite permission does not lift the refusal of an output that is an input.
        QTest::newRow("output equal to an input, overwrite allowed")
            << "input"
            << "Output Is an Input"
            << QStringList{QStringLiteral("focus list"), QStringLiteral("focus output")};
        // A refused profile gives only "focus list", not "focus output".
        QTest::newRow("profile with an empty video bitrate")
            << "profile"
            << "Invalid Video Bitrate" << QStringList{QStringLiteral("focus list")};
    }
    // Through the job, with the real encoder in the application folder: the
    // refusal shows its box after the question about an existing output, and
    // nothing is locked, converted or started.
    void refusedJobsStartNoEncoder() {
        QFETCH(QString, setup);
        QFETCH(QString, caption);
        QFETCH(QStringList, events);

        Fixture f(true);
        f.useFixtureProfile();
        const QString in0 = f.app.writeFile(QStringLiteral("in/in0.avi"), "v");
        const QString in1 = f.app.writeFile(QStringLiteral("in/in1.avi"), "v");
        f.addEntry(in0);
        f.addEntry(in1);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        QStringList expectedCaptions{caption};
        if (setup == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(f.app.filePath(QStringLiteral("out")));
            if (!readOnly->isEffective())
                QSKIP("this machine cannot make a folder read-only");
        } else if (setup == QLatin1String("long name")) {
            f.view.output = f.app.filePath(QStringLiteral("out/") + QString(296, QLatin1Char('x')) +
                                           QStringLiteral(".avi"));
        } else if (setup == QLatin1String("input")) {
            f.view.output = in1;
            f.preferences.overwrite = OverwritePolicy::Overwrite;
        } else if (setup == QLatin1String("profile")) {
            // A profile with no Video Bitrate section at all.
            f.app.writeFile(QStringLiteral("Profiles/No Bitrate.bpf"),
                            "[Main]\nType=avi\n[Video Codec]\nItems=1\nCaption0=MPEG-4\n"
                            "value0=mpeg4\nIndex=0\n[Audio Codec]\nItems=1\nCaption0=MP3\n"
                            "value0=mp3\nIndex=0\n[Sample Rate]\nItems=1\nCaption0=44100\n"
                            "Index=0\n");
            // Resets the video bitrate box, so applying the profile cannot keep a bitrate left
            // from the fixture's own profile.
            f.choices.box(SettingBox::Vbitrate) = ChoiceBox();
            QVERIFY(ApplyChosenProfile(f.choices, f.app.info().profilesDir,
                                       QStringLiteral("No Bitrate")));
            f.view.profile = QStringLiteral("No Bitrate");
            // Confirms the bitrate really is empty before Start.
            QCOMPARE(f.choices.text(SettingBox::Vbitrate), QString());
        }

        f.start();
        // Exactly one prompt, with the refusal's caption, shown as information.
        QCOMPARE(f.prompter.captions(), expectedCaptions);
        QCOMPARE(int(f.prompter.messages.first().kind), int(FakePrompter::Kind::Information));
        QCOMPARE(f.view.events, events);
        // No command was recorded, the job stays idle with no progress panel, and both entries
        // keep status "OK".
        QVERIFY(f.commands.isEmpty());
        QCOMPARE(int(f.job->state()), int(JobState::Idle));
        QVERIFY(!f.job->progress().progressPanelShown);
        QCOMPARE(f.status(0), QStringLiteral("OK"));
        QCOMPARE(f.status(1), QStringLiteral("OK"));
        // Waits 200 ms and checks the commands again, since a run would start on a later turn of
        // the event loop.
        QTest::qWait(200); // a run would have been started on a later turn of the event loop
        QVERIFY(f.commands.isEmpty());
        // No running process mentions the application folder, and no temp folder was made in it.
        QCOMPARE(processesMentioning(f.app.path()), QStringList());
        QVERIFY(!QFileInfo::exists(f.app.filePath(QStringLiteral("temp"))));
    }

    // The spec's refusals keep their place: an existing output is asked about
    // first, and only the answer Yes leads on to the new checks.
    void existingOutputIsAskedAboutFirst() {
        Fixture f(true);
        f.useFixtureProfile();
        const QString in0 = f.app.writeFile(QStringLiteral("in/in0.avi"), "v");
        f.addEntry(in0);
        f.addEntry(f.app.writeFile(QStringLiteral("in/in1.avi"), "v"));
        f.view.output = in0;
        // in0 already exists, and the one answer, yes, agrees to overwrite it.
        f.prompter.answers = {true};
        f.start();
        // The existing output is asked about first; only after the yes does the refusal of an
        // output that is an input follow.
        QCOMPARE(f.prompter.captions(), (QStringList{QStringLiteral("File Exists"),
                                                     QStringLiteral("Output Is an Input")}));
        QVERIFY(f.commands.isEmpty());
        // Without a "lock" event, nothing was locked before the refusal.
        QVERIFY(!f.view.events.contains(QStringLiteral("lock")));
    }
};

QTEST_GUILESS_MAIN(TestStartChecks)
#include "test_startChecks.moc"
