/*
 * Holds the encoding choices of the eleven setting boxes and moves them between a profile file,
 * the settings dialog and a Cancel snapshot. loadProfile resets and refills every box from its
 * profile section, then emits reloaded and profileLoaded in that order. chooseEntry, typeText and
 * putText keep each box's selected index and text consistent with whether the box is editable.
 * SavedSettings keeps indices for list-only boxes and texts for editable ones. restoreInto writes
 * them back through chooseEntry and putText, so the same rules apply on restore.
 */
#include "core/profiles/encodingChoices.h"

#include "core/base/iniFile.h"

#include <QFileInfo>

QString EncodingChoices::sectionName(SettingBox box) {
    static const std::array<QString, SettingBoxCount> names{
        QStringLiteral("Video Codec"),   QStringLiteral("Video Size"),
        QStringLiteral("Video Bitrate"), QStringLiteral("Aspect"),
        QStringLiteral("Audio Codec"),   QStringLiteral("MP3 Encode"),
        QStringLiteral("VBR Quality"),   QStringLiteral("ABR CBR Bitrate"),
        QStringLiteral("Audio Bitrate"), QStringLiteral("Sample Rate"),
        QStringLiteral("Channels")};
    // The array is indexed by the enum value, so its order must follow SettingBox.
    return names[static_cast<int>(box)];
}

bool EncodingChoices::isEditable(SettingBox box) {
    return box == SettingBox::Vbitrate || box == SettingBox::Bitrate ||
           box == SettingBox::Abitrate || box == SettingBox::Srate;
}

QString EncodingChoices::text(SettingBox b) const {
    const ChoiceBox& choice = box(b);
    if (isEditable(b))
        return choice.typedText;
    // QStringList::value gives an empty string for -1 or any index outside the list, so a box with
    // no selection shows empty text.
    return choice.entries.value(choice.selected);
}

namespace {

const QString MainSection = QStringLiteral("Main");
const QString DescriptionKey = QStringLiteral("Description");

// The order in which a profile's sections are read: the box order.
constexpr std::array<SettingBox, SettingBoxCount> LoadOrder{
    SettingBox::Vcodec,   SettingBox::VideoSize, SettingBox::Vbitrate, SettingBox::Aspect,
    SettingBox::Acodec,   SettingBox::EncodeTo,  SettingBox::Quality,  SettingBox::Bitrate,
    SettingBox::Abitrate, SettingBox::Srate,     SettingBox::Channels};

} // namespace

bool EncodingChoices::loadProfile(const QString& path) {
    // This test comes before any change, so a bad path leaves every box, profilePath and outputExt
    // as they were.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const IniFile profile(path);
    profilePath = path;
    // A profile without a [Main] "Type" gets ".avi".
    outputExt = QLatin1Char('.') +
                profile.readString(MainSection, QStringLiteral("Type"), QStringLiteral("avi"));
    for (SettingBox b : LoadOrder) {
        const QString section = sectionName(b);
        ChoiceBox& choice = box(b);
        // Each box is reset first, so entries from the previous profile never linger.
        choice = ChoiceBox{};
        const int count = profile.readInteger(section, QStringLiteral("Items"), 0);
        // Captions are read as Caption0 up to Caption(Items-1). A missing caption still adds an
        // empty entry, so the indices stay aligned with the profile's Index.
        for (int i = 0; i < count; ++i)
            choice.entries.append(
                profile.readString(section, QStringLiteral("Caption%1").arg(i), QString()));
        // A missing Index reads as -1, and chooseEntry also clears an index outside the list.
        chooseEntry(b, profile.readInteger(section, QStringLiteral("Index"), -1));
    }
    emit reloaded();
    emit profileLoaded();
    return true;
}

QStringList EncodingChoices::description(SettingBox b) const {
    // Before the first load there is no file to read, so the description line is empty.
    const QString line =
        profilePath.isEmpty()
            ? QString()
            : IniFile(profilePath).readString(sectionName(b), DescriptionKey, QString());
    return {line, QStringLiteral("Current Value: ") + text(b)};
}

void EncodingChoices::chooseEntry(SettingBox b, int index) {
    ChoiceBox& choice = box(b);
    // An index the list does not hold selects nothing.
    choice.selected = (index >= 0 && index < choice.entries.size()) ? index : -1;
    // A list-only box keeps no typed text. An editable box with nothing selected gets empty text.
    choice.typedText = isEditable(b) ? choice.entries.value(choice.selected) : QString();
}

void EncodingChoices::typeText(SettingBox b, const QString& typed) {
    if (!isEditable(b))
        return;
    ChoiceBox& choice = box(b);
    choice.selected = -1;
    choice.typedText = typed;
}

void EncodingChoices::putText(SettingBox b, const QString& put) {
    if (!isEditable(b))
        return;
    ChoiceBox& choice = box(b);
    // indexOf gives -1 when no caption matches, so a text outside the list selects nothing. A
    // caption listed twice selects its first entry.
    choice.selected = static_cast<int>(choice.entries.indexOf(put));
    choice.typedText = put;
}

SavedSettings SavedSettings::take(const EncodingChoices& c) {
    SavedSettings s;
    s.vcodec = c.selected(SettingBox::Vcodec);
    s.aspect = c.selected(SettingBox::Aspect);
    s.videoSize = c.selected(SettingBox::VideoSize);
    s.acodec = c.selected(SettingBox::Acodec);
    s.encodeTo = c.selected(SettingBox::EncodeTo);
    s.quality = c.selected(SettingBox::Quality);
    s.channels = c.selected(SettingBox::Channels);
    // Editable boxes are saved as text, because typed text may match no entry at all.
    s.vbitrate = c.text(SettingBox::Vbitrate);
    s.abitrate = c.text(SettingBox::Abitrate);
    s.bitrate = c.text(SettingBox::Bitrate);
    s.srate = c.text(SettingBox::Srate);
    s.width = c.width;
    s.height = c.height;
    s.sizeMode = c.sizeMode;
    return s;
}

void SavedSettings::restoreInto(EncodingChoices& c) const {
    c.chooseEntry(SettingBox::Vcodec, vcodec);
    c.chooseEntry(SettingBox::Aspect, aspect);
    c.chooseEntry(SettingBox::VideoSize, videoSize);
    c.chooseEntry(SettingBox::Acodec, acodec);
    c.chooseEntry(SettingBox::EncodeTo, encodeTo);
    c.chooseEntry(SettingBox::Quality, quality);
    c.chooseEntry(SettingBox::Channels, channels);
    c.putText(SettingBox::Vbitrate, vbitrate);
    c.putText(SettingBox::Abitrate, abitrate);
    c.putText(SettingBox::Bitrate, bitrate);
    c.putText(SettingBox::Srate, srate);
    c.width = width;
    c.height = height;
    c.sizeMode = sizeMode;
    // Only reloaded is emitted here; profileLoaded is not, because no profile was read.
    emit c.reloaded();
}
