/*
 * Checks the encoder options built from a profile and a set of encoding choices, the frame size
 * the builder picks, and when an audio bitrate counts as usable. initTestCase writes
 * ExampleProfile into a temporary folder once, and every test reads that one file through
 * m_profile. Each row states its choices in a compact text form, which applyChoices turns into an
 * EncodingChoices. The result of BuildEncoderOptions passes through dots before it is compared, so
 * the blanks in the expected strings can be seen.
 */
#include "core/engine/optionBuilder.h"
#include "core/profiles/encodingChoices.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The profile every example reads: each section's value list, by entry number.
const char* const ExampleProfile = R"([Main]
Type=avi
[Video Codec]
value0=mpeg4
value1=mpeg2video
[Video Size]
value0=640:480
value1=320:240
value2=720:576
[Aspect]
value0=ignored
value1=16:9
value2=4:3
[Audio Codec]
value0=mp3
value1=mp2
value2=ac3
value3=pcm_s16le
[MP3 Encode]
value0=vbr
value1=abr
value2=VBR
[VBR Quality]
value0=6
value1=2
[ABR CBR Bitrate]
value0=128
value1=192
[Channels]
value0=2
value1=1
)";

// Looks a box up by its name in a choice spec; a name not in the table gives QHash's
// default-constructed SettingBox rather than failing.
SettingBox boxNamed(const QString& name) {
    // Static, so the table is built on the first call and shared by every later one.
    static const QHash<QString, SettingBox> boxes{
        {QStringLiteral("Vcodec"), SettingBox::Vcodec},
        {QStringLiteral("VideoSize"), SettingBox::VideoSize},
        {QStringLiteral("Vbitrate"), SettingBox::Vbitrate},
        {QStringLiteral("Aspect"), SettingBox::Aspect},
        {QStringLiteral("Acodec"), SettingBox::Acodec},
        {QStringLiteral("EncodeTo"), SettingBox::EncodeTo},
        {QStringLiteral("Quality"), SettingBox::Quality},
        {QStringLiteral("Bitrate"), SettingBox::Bitrate},
        {QStringLiteral("Abitrate"), SettingBox::Abitrate},
        {QStringLiteral("Srate"), SettingBox::Srate},
        {QStringLiteral("Channels"), SettingBox::Channels}};
    return boxes.value(name);
}

// Choices written compactly, separated by ";":
//   Box#n          entry n selected
//   Box#n=Caption  entry n selected, with that caption
//   Box=text       text typed into an editable box (no entry selected)
//   size=WxH       manual frame size
void applyChoices(EncodingChoices& choices, const QString& spec) {
    // SkipEmptyParts means an empty spec or a trailing ";" adds nothing, and an empty spec leaves
    // the choices at their defaults; items apply in order, so a later item for the same box
    // overrides an earlier one.
    for (const QString& item : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // With no "=", the whole item is the head and the value stays a null string.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString head = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        // "size=720x576" gives width "720" and height "576"; "size=x" gives two empty strings, and
        // QStringList::value fills a missing part with an empty string.
        if (head == QLatin1String("size")) {
            choices.sizeMode = SizeMode::ManualSize;
            const QStringList wh = value.split(QLatin1Char('x'));
            choices.width = wh.value(0);
            choices.height = wh.value(1);
            continue;
        }
        // "Vcodec#1" splits into box name "Vcodec" and entry number "1"; an item without "#" is
        // typed text.
        const qsizetype hash = head.indexOf(QLatin1Char('#'));
        const SettingBox box = boxNamed(hash < 0 ? head : head.left(hash));
        ChoiceBox& choice = choices.box(box);
        // Typed text clears the selection, so the box holds text with no entry chosen.
        if (hash < 0) {
            choice.typedText = value;
            choice.selected = -1;
            continue;
        }
        // A number that does not parse gives 0; "Aspect#-1" gives -1, and the entry list is then
        // left untouched.
        choice.selected = head.mid(hash + 1).toInt();
        if (choice.selected < 0)
            continue;
        // Pads the list with placeholder entries up to the chosen index: "VideoSize#2" on an empty
        // list adds three entries and selects the third.
        while (choice.entries.size() <= choice.selected)
            choice.entries << QStringLiteral("entry");
        // The caption after "=" names the chosen entry; without one it keeps the placeholder
        // caption.
        choice.entries[choice.selected] = value.isEmpty() ? QStringLiteral("entry") : value;
        // For boxes that EncodingChoices reports as editable, the typed text is set to the
        // selected caption, so text and selection agree.
        if (EncodingChoices::isEditable(box))
            choice.typedText = choice.entries[choice.selected];
    }
}

// Replaces each blank with a middle dot (U+00B7) so a failed comparison shows every blank, such as
// the three after "pcm".
QString dots(QString text) {
    return text.replace(QLatin1Char(' '), QChar(0x00B7));
}

} // namespace

// Data-driven tests: each _data slot lists rows, and the slot of the same name runs once per row
// against the shared profile file.
class TestOptionBuilder final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the written example profile, set in initTestCase before any test reads it.
    QString m_profile;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_profile = m_dir.filePath(QStringLiteral("Example.bpf"));
        QFile file(m_profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope at the end of this slot, so the whole profile
        // is on disk before the first test runs.
        file.write(ExampleProfile);
    }

    void options_data() {
        QTest::addColumn<bool>("withProfile");
        QTest::addColumn<QString>("choices");
        // Middle dots in the expected column are compared against the dotted output of
        // BuildEncoderOptions.
        QTest::addColumn<QString>("expected"); // middle dots stand for blanks

        // The base selection: entry 0 of most boxes, a typed video bitrate of 1000 and sample rate
        // of 44100, and "MP3" as the audio codec caption; later rows append items that override
        // parts of it.
        const QString base = QStringLiteral(
            "Vcodec#0;Vbitrate=1000;Aspect#0;Acodec#0=MP3;EncodeTo#0;Quality#0;Channels#0;"
            "VideoSize#0;Srate=44100;");
        // With the base, Quality value0 "6" and MP3 Encode value0 "vbr" become "vbr=2:q=6", and
        // the Aspect value "ignored" produces autoaspect instead of an aspect ratio.
        QTest::newRow("MP3 variable bitrate, automatic aspect")
            << true << base
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·mp3lame·-lameopts·vbr=2:q=6·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        // A caption of "MP2" with 192 typed is written as abitrate=128; Aspect#1 picks "16:9", and
        // the manual size 720x576 becomes scale=720:576.
        QTest::newRow("MP2 limited to 128, manual size")
            << true
            << QStringLiteral("Vcodec#1;Vbitrate=4000;Aspect#1;Acodec#1=MP2;Abitrate=192;"
                              "Channels#0;size=720x576;Srate=48000")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg2video:vbitrate=4000:mbd=2:"
                              "aspect=16:9·-oac·lavc·-lavcopts·acodec=mp2:abitrate=128·"
                              "-channels·2·-vf·scale=720:576·-srate·48000");
        // EncodeTo#1 selects "abr" and Bitrate#1 selects "192" from ABR CBR Bitrate, giving
        // "abr:br=192"; VideoSize#1 gives 320:240.
        QTest::newRow("MP3 average bitrate")
            << true << base + QStringLiteral("Vbitrate=800;EncodeTo#1;Bitrate#1=192;VideoSize#1")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=800:mbd=2:autoaspect·"
                              "-oac·mp3lame·-lameopts·abr:br=192·-channels·2·-vf·"
                              "scale=320:240·-srate·44100");
        // PCM keeps "-oac pcm" and leaves three blanks where the other codecs put their option
        // words.
        QTest::newRow("PCM leaves three blanks")
            << true << base + QStringLiteral("Aspect#2;Acodec#3=PCM;Channels#1")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:aspect=4:3·"
                              "-oac·pcm···-channels·1·-vf·scale=640:480·-srate·44100");
        // A missing profile and no choices: the expected output holds mpeg4, 16:9, ac3, 640:480
        // and 2 channels, with empty video bitrate, audio bitrate and sample rate.
        QTest::newRow("no profile, nothing chosen")
            << false << QString()
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9·"
                              "-oac·lavc·-lavcopts·acodec=ac3:abitrate=·-channels·2·-vf·"
                              "scale=640:480·-srate·");
        // These three rows fix the limit: with the caption "MP2", 129 falls to 128 and 128 stays,
        // while the caption "mp2" passes 192 unchanged, so the match depends on the caption's
        // case.
        QTest::newRow("MP2 at 129 is limited")
            << true << base + QStringLiteral("Acodec#1=MP2;Abitrate=129")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·lavc·-lavcopts·acodec=mp2:abitrate=128·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        QTest::newRow("MP2 at 128 passes")
            << true << base + QStringLiteral("Acodec#1=MP2;Abitrate=128")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·lavc·-lavcopts·acodec=mp2:abitrate=128·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        QTest::newRow("lower-case mp2 is not limited")
            << true << base + QStringLiteral("Acodec#1=mp2;Abitrate=192")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·lavc·-lavcopts·acodec=mp2:abitrate=192·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        // A lower-case "mp3" caption goes through lavc with acodec=mp3 and the typed audio
        // bitrate, not through mp3lame.
        QTest::newRow("lower-case mp3 is the general encoder")
            << true << base + QStringLiteral("Acodec#0=mp3;Abitrate=160")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·lavc·-lavcopts·acodec=mp3:abitrate=160·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        // EncodeTo#2 selects the upper-case "VBR", which the builder writes as a bitrate mode,
        // "VBR:br=128", not as the quality form.
        QTest::newRow("upper-case VBR mode takes a bitrate")
            << true << base + QStringLiteral("EncodeTo#2;Bitrate#0=128")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·mp3lame·-lameopts·VBR:br=128·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        // Typed text in the MP3 bitrate box with no entry selected does not reach the output: the
        // expected bitrate is 224, not the typed 320.
        QTest::newRow("typed MP3 bitrate is ignored")
            << true << base + QStringLiteral("EncodeTo#1;Bitrate=320")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:autoaspect·"
                              "-oac·mp3lame·-lameopts·abr:br=224·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
        // Aspect#-1 leaves no aspect entry selected, and the output names 16:9.
        QTest::newRow("no aspect entry names the default aspect")
            << true << base + QStringLiteral("Aspect#-1")
            << QStringLiteral("·-ovc·lavc·-lavcopts·vcodec=mpeg4:vbitrate=1000:mbd=2:aspect=16:9·"
                              "-oac·mp3lame·-lameopts·vbr=2:q=6·-channels·2·-vf·"
                              "scale=640:480·-srate·44100");
    }

    // Builds the choices from the row's spec and compares the dotted options with the expected
    // string.
    void options() {
        QFETCH(bool, withProfile);
        QFETCH(QString, choices);
        QFETCH(QString, expected);
        EncodingChoices state;
        applyChoices(state, choices);
        const QString profile =
            withProfile ? m_profile : m_dir.filePath(QStringLiteral("Missing.bpf"));
        QCOMPARE(dots(BuildEncoderOptions(profile, state)), expected);
    }

    // VideoSize#7 has no value7 key, so the size falls back to 640:480, as it does with nothing
    // selected; a manual size wins over any selection, and an empty manual size gives ":".
    void frameSize_data() {
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("expected");
        QTest::newRow("selected size")
            << QStringLiteral("VideoSize#2") << QStringLiteral("720:576");
        QTest::newRow("value key missing")
            << QStringLiteral("VideoSize#7") << QStringLiteral("640:480");
        QTest::newRow("nothing selected") << QString() << QStringLiteral("640:480");
        QTest::newRow("manual size ignores the list")
            << QStringLiteral("VideoSize#1;size=720x576") << QStringLiteral("720:576");
        QTest::newRow("manual size left empty") << QStringLiteral("size=x") << QStringLiteral(":");
    }

    void frameSize() {
        QFETCH(QString, choices);
        QFETCH(QString, expected);
        EncodingChoices state;
        applyChoices(state, choices);
        // The second check asks that the full options carry the same size, framed by blanks, after
        // " -vf scale=".
        QCOMPARE(GetVideoSizeValue(m_profile, state), expected);
        // The join options carry the same size as the conversions.
        QVERIFY(BuildEncoderOptions(m_profile, state)
                    .contains(QStringLiteral(" -vf scale=") + expected + QStringLiteral(" ")));
    }

    // Only the MP2 caption demands a whole number: a fraction, an empty text or words are unusable
    // for MP2, while any text is usable for other codecs.
    void audioBitrateUsable_data() {
        QTest::addColumn<QString>("choices");
        QTest::addColumn<bool>("usable");
        QTest::newRow("MP2 whole number") << QStringLiteral("Acodec#1=MP2;Abitrate=192") << true;
        QTest::newRow("MP2 fraction") << QStringLiteral("Acodec#1=MP2;Abitrate=12.5") << false;
        QTest::newRow("MP2 empty") << QStringLiteral("Acodec#1=MP2;Abitrate=") << false;
        QTest::newRow("MP2 words") << QStringLiteral("Acodec#1=MP2;Abitrate=high") << false;
        QTest::newRow("other codec, any text")
            << QStringLiteral("Acodec#2=AC3;Abitrate=high") << true;
    }

    void audioBitrateUsable() {
        QFETCH(QString, choices);
        QFETCH(bool, usable);
        EncodingChoices state;
        applyChoices(state, choices);
        QCOMPARE(AudioBitrateUsable(state), usable);
    }
};

QTEST_GUILESS_MAIN(TestOptionBuilder)
#include "test_optionBuilder.moc"
