/*
 * Tests how EncodingChoices reads a profile file. Each setting box comes from an INI-style section
 * with Items, CaptionN, Index and Description keys, and [Main] Type gives the output extension.
 * The tests check the edge cases of those keys, that names match whatever their case, and what a
 * reload keeps and drops: manual size survives, typed text does not. They also cover
 * ProfileCatalogue with ApplyChosenProfile, including a failed choice that changes nothing, and
 * descriptions that are read from the file each time. The editing rules of typeText, putText and
 * chooseEntry are checked, as is a SavedSettings snapshot that restores every box.
 */
#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"

#include "tests/support/testAppDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// A profile with every section: two entries each, the second selected, except
// where a test writes a section of its own.
QByteArray fullProfile(const QByteArray& type, const QByteArray& tag) {
    // The Type value becomes the output extension once a dot is put in front of it.
    QByteArray text = "[Main]\nType=" + type + "\n";
    // loadsEntriesSelectionsAndType checks every box against these sections, so together they must
    // cover each box.
    const char* sections[] = {"Video Codec",   "Video Size",  "Video Bitrate", "Aspect",
                              "Audio Codec",   "MP3 Encode",  "VBR Quality",   "ABR CBR Bitrate",
                              "Audio Bitrate", "Sample Rate", "Channels"};
    for (const char* section : sections) {
        // For tag "one" and section "Aspect" this writes Items=2, Caption0=one0, Caption1=one1,
        // Index=1 and Description=one Aspect.
        text += QByteArray("[") + section + "]\nItems=2\nCaption0=" + tag + "0\nCaption1=" + tag +
                "1\nIndex=1\nDescription=" + tag + " " + section + "\n";
    }
    return text;
}

} // namespace

class TestLoadProfile final : public QObject {
    Q_OBJECT

private slots:
    void loadsEntriesSelectionsAndType();
    void missingTypeGivesAvi();
    void sectionEdgeCases_data();
    void sectionEdgeCases();
    void namesMatchWithoutRegardToCase();
    void reloadingRestoresSelectionsAndDropsTypedText();
    void manualSizeSurvivesAProfileChange();
    void deletedProfileKeepsThePreviousChoices();
    void upperCaseExtensionIsLoadedWhenChosen();
    void descriptionShowsSectionLineAndCurrentValue();
    void editingAnEditableBox();
    void restorePutsBackTheSnapshot();
};

// A single load emits both reloaded and profileLoaded once. Type "mpg" becomes ".mpg", and Index=1
// selects "one1" in every box.
void TestLoadProfile::loadsEntriesSelectionsAndType() {
    TestAppDir dir;
    const QString path =
        dir.writeFile(QStringLiteral("Profiles/one.bpf"), fullProfile("mpg", "one"));
    EncodingChoices choices;
    QSignalSpy reloaded(&choices, &EncodingChoices::reloaded);
    QSignalSpy loaded(&choices, &EncodingChoices::profileLoaded);
    QVERIFY(choices.loadProfile(path));
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(choices.profilePath, path);
    QCOMPARE(choices.outputExt, QStringLiteral(".mpg"));
    for (int i = 0; i < SettingBoxCount; ++i) {
        const auto b = static_cast<SettingBox>(i);
        QCOMPARE(choices.box(b).entries,
                 (QStringList{QStringLiteral("one0"), QStringLiteral("one1")}));
        QCOMPARE(choices.selected(b), 1);
        QCOMPARE(choices.text(b), QStringLiteral("one1"));
    }
}

// Without a [Main] section the extension is ".avi". An empty Type gives just ".", and the blanks
// around " mov " are trimmed to give ".mov".
void TestLoadProfile::missingTypeGivesAvi() {
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(
        choices.loadProfile(dir.writeFile(QStringLiteral("n.bpf"), "[Video Codec]\nItems=0\n")));
    QCOMPARE(choices.outputExt, QStringLiteral(".avi"));
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("e.bpf"), "[Main]\nType=\n")));
    QCOMPARE(choices.outputExt, QStringLiteral("."));
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("t.bpf"), "[Main]\nType = mov \n")));
    QCOMPARE(choices.outputExt, QStringLiteral(".mov"));
}

// Rows test the Video Bitrate section. An Index that is out of range, missing, not a number or
// negative selects nothing and leaves the text empty. A missing caption becomes an empty entry
// that can still be selected. If Items is missing, not a number or negative, the box has no
// entries even when Caption0 is present.
void TestLoadProfile::sectionEdgeCases_data() {
    QTest::addColumn<QByteArray>("section"); // the "Video Bitrate" section, an editable box
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("index beyond the entries")
        << QByteArray("Items=3\nCaption0=a\nCaption1=b\nCaption2=c\nIndex=5\n") << abc << -1 << "";
    QTest::newRow("index missing")
        << QByteArray("Items=3\nCaption0=a\nCaption1=b\nCaption2=c\n") << abc << -1 << "";
    QTest::newRow("index not a number")
        << QByteArray("Items=3\nCaption0=a\nCaption1=b\nCaption2=c\nIndex=1x\n") << abc << -1 << "";
    QTest::newRow("index negative")
        << QByteArray("Items=3\nCaption0=a\nCaption1=b\nCaption2=c\nIndex=-2\n") << abc << -1 << "";
    QTest::newRow("index in range")
        << QByteArray("Items=3\nCaption0=a\nCaption1=b\nCaption2=c\nIndex=2\n") << abc << 2 << "c";
    QTest::newRow("caption missing")
        << QByteArray("Items=2\nCaption0=a\nIndex=1\n") << QStringList{"a", ""} << 1 << "";
    QTest::newRow("items missing")
        << QByteArray("Caption0=a\nIndex=0\n") << QStringList{} << -1 << "";
    QTest::newRow("items not a number")
        << QByteArray("Items=three\nCaption0=a\nIndex=0\n") << QStringList{} << -1 << "";
    QTest::newRow("items negative")
        << QByteArray("Items=-1\nCaption0=a\nIndex=0\n") << QStringList{} << -1 << "";
    // Blanks are trimmed around every value, so "Items = 1 " counts as 1 and the caption is read
    // as "800".
    QTest::newRow("blanks around values") << QByteArray("Items = 1 \nCaption0 =  800  \nIndex= 0\n")
                                          << QStringList{"800"} << 0 << "800";
}

void TestLoadProfile::sectionEdgeCases() {
    QFETCH(QByteArray, section);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, text);
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(
        dir.writeFile(QStringLiteral("p.bpf"), "[Main]\nType=avi\n[Video Bitrate]\n" + section)));
    QCOMPARE(choices.box(SettingBox::Vbitrate).entries, entries);
    QCOMPARE(choices.selected(SettingBox::Vbitrate), selected);
    QCOMPARE(choices.text(SettingBox::Vbitrate), text);
    // A section missing altogether gives an empty box.
    QVERIFY(choices.box(SettingBox::Vcodec).entries.isEmpty());
    QCOMPARE(choices.selected(SettingBox::Vcodec), -1);
}

// Section names and key names match whatever their case.
void TestLoadProfile::namesMatchWithoutRegardToCase() {
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(dir.writeFile(
        QStringLiteral("p.bpf"),
        "[MAIN]\ntype=flv\n[audio codec]\nITEMS=2\ncaption0=MP3\nCAPTION1=AAC\nindex=1\n")));
    QCOMPARE(choices.outputExt, QStringLiteral(".flv"));
    QCOMPARE(choices.box(SettingBox::Acodec).entries, (QStringList{"MP3", "AAC"}));
    QCOMPARE(choices.text(SettingBox::Acodec), QStringLiteral("AAC"));
}

// The choice of entry 0 and the typed "1234" are lost on reload. Loading the first profile again
// brings back each Index from the file, so entry 1 is selected and the text is "f1".
void TestLoadProfile::reloadingRestoresSelectionsAndDropsTypedText() {
    TestAppDir dir;
    const QString first = dir.writeFile(QStringLiteral("first.bpf"), fullProfile("avi", "f"));
    const QString second = dir.writeFile(QStringLiteral("second.bpf"), fullProfile("mp4", "s"));
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(first));
    choices.chooseEntry(SettingBox::Vcodec, 0);
    choices.typeText(SettingBox::Vbitrate, QStringLiteral("1234"));
    QVERIFY(choices.loadProfile(second));
    QCOMPARE(choices.outputExt, QStringLiteral(".mp4"));
    QCOMPARE(choices.text(SettingBox::Vcodec), QStringLiteral("s1"));
    QVERIFY(choices.loadProfile(first));
    QCOMPARE(choices.outputExt, QStringLiteral(".avi"));
    QCOMPARE(choices.selected(SettingBox::Vcodec), 1);
    QCOMPARE(choices.selected(SettingBox::Vbitrate), 1);
    QCOMPARE(choices.text(SettingBox::Vbitrate), QStringLiteral("f1"));
}

// Size mode, width and height do not come from a profile, so loading another profile leaves them
// as they were set.
void TestLoadProfile::manualSizeSurvivesAProfileChange() {
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("a.bpf"), fullProfile("avi", "a"))));
    choices.sizeMode = SizeMode::ManualSize;
    choices.width = QStringLiteral("720");
    choices.height = QStringLiteral("576");
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("b.bpf"), fullProfile("mpg", "b"))));
    QCOMPARE(choices.sizeMode, SizeMode::ManualSize);
    QCOMPARE(choices.width, QStringLiteral("720"));
    QCOMPARE(choices.height, QStringLiteral("576"));
}

void TestLoadProfile::deletedProfileKeepsThePreviousChoices() {
    TestAppDir dir;
    const QString folder = dir.filePath(QStringLiteral("Profiles/"));
    dir.writeFile(QStringLiteral("Profiles/kept.bpf"), fullProfile("vob", "k"));
    const QString gone =
        dir.writeFile(QStringLiteral("Profiles/gone.bpf"), fullProfile("wmv", "g"));
    const QStringList shown = ProfileCatalogue(folder);
    QCOMPARE(shown, (QStringList{QStringLiteral("gone"), QStringLiteral("kept")}));

    EncodingChoices choices;
    QVERIFY(ApplyChosenProfile(choices, folder, QStringLiteral("kept")));
    choices.typeText(SettingBox::Srate, QStringLiteral("22050"));
    // The file is removed after the catalogue was read, so the name is still offered even though
    // no file is behind it.
    QVERIFY(QFile::remove(gone));
    QSignalSpy reloaded(&choices, &EncodingChoices::reloaded);
    QVERIFY(!ApplyChosenProfile(choices, folder, QStringLiteral("gone")));
    QVERIFY(!ApplyChosenProfile(choices, folder, QString()));
    QCOMPARE(reloaded.size(), 0);
    QCOMPARE(choices.outputExt, QStringLiteral(".vob"));
    QCOMPARE(choices.profilePath, folder + QStringLiteral("kept.bpf"));
    QCOMPARE(choices.text(SettingBox::Vcodec), QStringLiteral("k1"));
    QCOMPARE(choices.text(SettingBox::Srate), QStringLiteral("22050"));
}

void TestLoadProfile::upperCaseExtensionIsLoadedWhenChosen() {
    TestAppDir dir;
    const QString folder = dir.filePath(QStringLiteral("Profiles/"));
    // The catalogue finds a profile whose extension is written in upper case, and the path it
    // loads is the same path that was written.
    const QString path = dir.writeFile(QStringLiteral("Profiles/A.BPF"), fullProfile("asf", "u"));
    EncodingChoices choices;
    QVERIFY(ApplyChosenProfile(choices, folder, ProfileCatalogue(folder).value(0)));
    QCOMPARE(choices.profilePath, path);
    QCOMPARE(choices.outputExt, QStringLiteral(".asf"));
}

// description gives two lines: the section's Description key, and "Current Value: " followed by
// the box's text.
void TestLoadProfile::descriptionShowsSectionLineAndCurrentValue() {
    TestAppDir dir;
    EncodingChoices choices;
    // Before any load there is no profile to read a description from.
    QCOMPARE(choices.description(SettingBox::Vbitrate),
             (QStringList{QString(), QStringLiteral("Current Value: ")}));
    const QString path = dir.writeFile(QStringLiteral("d.bpf"), fullProfile("avi", "d"));
    QVERIFY(choices.loadProfile(path));
    choices.typeText(SettingBox::Vbitrate, QStringLiteral("15"));
    QCOMPARE(choices.description(SettingBox::Vbitrate),
             (QStringList{QStringLiteral("d Video Bitrate"), QStringLiteral("Current Value: 15")}));
    // Choosing entry -1 clears the selection, so the current value shown is empty.
    choices.chooseEntry(SettingBox::Aspect, -1);
    QCOMPARE(choices.description(SettingBox::Aspect),
             (QStringList{QStringLiteral("d Aspect"), QStringLiteral("Current Value: ")}));
    // The line is read from the file each time.
    dir.writeFile(QStringLiteral("d.bpf"), "[Channels]\nDescription=Changed\n");
    QCOMPARE(choices.description(SettingBox::Channels).value(0), QStringLiteral("Changed"));
}

// typeText sets the text but selects nothing, even when the text equals a caption. putText selects
// the entry whose caption matches, "e0" giving entry 0, and selects -1 otherwise. chooseEntry sets
// the text to the chosen caption.
void TestLoadProfile::editingAnEditableBox() {
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("e.bpf"), fullProfile("avi", "e"))));
    choices.typeText(SettingBox::Bitrate, QStringLiteral("e0"));
    QCOMPARE(choices.selected(SettingBox::Bitrate), -1); // typing selects nothing, even a caption
    QCOMPARE(choices.text(SettingBox::Bitrate), QStringLiteral("e0"));
    choices.putText(SettingBox::Bitrate, QStringLiteral("e0"));
    QCOMPARE(choices.selected(SettingBox::Bitrate), 0);
    choices.putText(SettingBox::Bitrate, QStringLiteral("999"));
    QCOMPARE(choices.selected(SettingBox::Bitrate), -1);
    QCOMPARE(choices.text(SettingBox::Bitrate), QStringLiteral("999"));
    choices.chooseEntry(SettingBox::Bitrate, 1);
    QCOMPARE(choices.text(SettingBox::Bitrate), QStringLiteral("e1"));
    // A list-only box takes no typed text.
    choices.typeText(SettingBox::Vcodec, QStringLiteral("typed"));
    QCOMPARE(choices.text(SettingBox::Vcodec), QStringLiteral("e1"));
}

// The snapshot is taken while size mode is still the default and width and height are empty, with
// "96" typed into Abitrate.
void TestLoadProfile::restorePutsBackTheSnapshot() {
    TestAppDir dir;
    EncodingChoices choices;
    QVERIFY(choices.loadProfile(dir.writeFile(QStringLiteral("r.bpf"), fullProfile("avi", "r"))));
    choices.typeText(SettingBox::Abitrate, QStringLiteral("96"));
    const SavedSettings saved = SavedSettings::take(choices);

    // These are all the boxes except Abitrate, which is changed separately by typing.
    for (SettingBox b :
         {SettingBox::Vcodec, SettingBox::Aspect, SettingBox::VideoSize, SettingBox::Acodec,
          SettingBox::EncodeTo, SettingBox::Quality, SettingBox::Channels, SettingBox::Vbitrate,
          SettingBox::Bitrate, SettingBox::Srate})
        choices.chooseEntry(b, 0);
    choices.typeText(SettingBox::Abitrate, QStringLiteral("1"));
    choices.sizeMode = SizeMode::ManualSize;
    choices.width = QStringLiteral("10");
    choices.height = QStringLiteral("20");

    QSignalSpy reloaded(&choices, &EncodingChoices::reloaded);
    QSignalSpy loaded(&choices, &EncodingChoices::profileLoaded);
    // Restoring emits reloaded once but not profileLoaded. Every box returns to entry 1, and
    // Abitrate returns to "96" with no entry selected. Size mode and the empty width and height
    // come back as they were.
    saved.restoreInto(choices);
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(loaded.size(), 0);
    for (SettingBox b :
         {SettingBox::Vcodec, SettingBox::Aspect, SettingBox::VideoSize, SettingBox::Acodec,
          SettingBox::EncodeTo, SettingBox::Quality, SettingBox::Channels, SettingBox::Vbitrate,
          SettingBox::Bitrate, SettingBox::Srate})
        QCOMPARE(choices.selected(b), 1); // editable boxes: the entry of the restored caption
    QCOMPARE(choices.text(SettingBox::Abitrate), QStringLiteral("96"));
    QCOMPARE(choices.selected(SettingBox::Abitrate), -1);
    QCOMPARE(choices.sizeMode, SizeMode::SelectSize);
    QVERIFY(choices.width.isEmpty());
    QVERIFY(choices.height.isEmpty());
}

// Runs the tests with a non-GUI application, because no widget is created in this file.
QTEST_GUILESS_MAIN(TestLoadProfile)
#include "test_loadProfile.moc"
