/*
 * Checks the output settings before a job starts and returns the first refusal found. The order
 * is: frame size, video bitrate, sample rate, the audio encoder's own settings, then channels.
 * Typed values go through numberProblem against an inclusive Range. Values picked from lists are
 * read from the profile INI file by the selected index. The audio box's caption decides which
 * rules apply: MP3's, none for PCM, or the general encoder's with its MP2 and WMA limits.
 */
#include "core/engine/encodingChecks.h"

#include "core/base/iniFile.h"
#include "core/engine/optionBuilder.h"
#include "core/profiles/encodingChoices.h"
#include "core/profiles/outputSettingsRules.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

// The ranges the encoder takes (its option parser refuses anything else).
constexpr int MinFrameSide = 2;
constexpr int MaxFrameSide = 8192;
constexpr int MaxVideoBitrate = 100000000; // above 16000 it counts as bit/s, as in MEncoder
constexpr int MaxAudioBitrate = 10000;
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 384000;
// When the codec box caption is "MP2", checkLavcAudio lowers any larger bitrate to this value
// before checking it.
constexpr int Mp2CaptionLimit = 128; // the option builder's limit for the "MP2" caption
// WMA refuses less than 24 kbit/s and more than 48 kHz.
constexpr int MinWmaBitrate = 24;
constexpr int MaxWmaSampleRate = 48000;

// Begins with a blank because refusal() appends it straight after the problem sentence.
const QString WhereToChange =
    QStringLiteral(" Please change it in the Output Settings (the \"Setting\" button) or "
                   "choose another profile.");

// MP2 takes only the bitrates of its table: MPEG-1's at 32 kHz and above,
// MPEG-2's lower-rate table below.
const QList<int> Mp2Bitrates{32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
// This table applies when the nearest MP2 rate is below 32000, that is 16000, 22050 or 24000.
const QList<int> Mp2LowRateBitrates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// The rates MP2 is written at: the encoder moves any other to the nearest.
const QList<int> Mp2SampleRates{16000, 22050, 24000, 32000, 44100, 48000};

// low and high are inclusive: numberProblem rejects only values outside them.
struct Range {
    QString what; // "video bitrate", as a sentence names it
    QString unit; // "kbit/s"
    int low;
    int high;
};

StartRefusal refusal(const QString& caption, const QString& problem) {
    // Every refusal in this file is built here, so each message ends with the hint on where to
    // change the setting.
    return StartRefusal{caption, problem + WhereToChange, false};
}

// What is wrong with a value that must be a whole number within the range;
// nothing when it is fine, and then `value` holds it.
std::optional<QString> numberProblem(const QString& text, const Range& range, int* value) {
    // Empty text is caught before parsing, so the message says the setting is missing rather than
    // malformed.
    if (text.isEmpty())
        return QStringLiteral("No %1 is set.").arg(range.what);
    if (!IsWholeNumber(text, value))
        return QStringLiteral("The %1 \"%2\" is not a whole number.").arg(range.what, text);
    // The unit carries its own leading blank, so a unitless range such as MP3 quality reads "at
    // least 0, not 12" with no stray space.
    const QString unit = range.unit.isEmpty() ? QString() : QLatin1Char(' ') + range.unit;
    // For the video bitrate, the text "0" stops here with "The video bitrate must be at least 1
    // kbit/s, not 0."
    if (*value < range.low)
        return QStringLiteral("The %1 must be at least %2%3, not %4.")
            .arg(range.what)
            .arg(range.low)
            .arg(unit, text);
    // The message quotes the text as typed, not the parsed number.
    if (*value > range.high)
        return QStringLiteral("The %1 must be at most %2%3, not %4.")
            .arg(range.what)
            .arg(range.high)
            .arg(unit, text);
    // Callers read *value only after this nullopt.
    return std::nullopt;
}

// The value of the box's selected entry in the profile, as the option builder reads it.
QString profileValue(const IniFile& profile, const EncodingChoices& choices, SettingBox box,
                     const QString& defaultValue) {
    // Entries are keys named "value<N>", N being the box's selected index: selection 2 reads
    // "value2" from the box's section, and a missing key yields defaultValue.
    return profile.readString(EncodingChoices::sectionName(box),
                              QStringLiteral("value") + QString::number(choices.selected(box)),
                              defaultValue);
}

std::optional<StartRefusal> checkFrameSize(const QString& profilePath,
                                           const EncodingChoices& choices) {
    const Range width{QStringLiteral("output width"), QStringLiteral("pixels"), MinFrameSide,
                      MaxFrameSide};
    const Range height{QStringLiteral("output height"), QStringLiteral("pixels"), MinFrameSide,
                       MaxFrameSide};
    int value = 0;
    // Manual sides are checked one at a time, width first, so each side gets its own caption.
    if (choices.sizeMode == SizeMode::ManualSize) {
        if (const auto problem = numberProblem(choices.width, width, &value))
            return refusal(QStringLiteral("Invalid Width"), *problem);
        if (const auto problem = numberProblem(choices.height, height, &value))
            return refusal(QStringLiteral("Invalid Height"), *problem);
        return std::nullopt;
    }
    // A size from the profile's list: "width:height".
    const QString size = GetVideoSizeValue(profilePath, choices);
    const QStringList sides = size.split(QLatin1Char(':'));
    // The detailed problem text is dropped here: a failing side gives one combined message that
    // names the whole size.
    if (sides.size() != 2 || numberProblem(sides[0], width, &value) ||
        numberProblem(sides[1], height, &value))
        return refusal(QStringLiteral("Invalid Frame Size"),
                       QStringLiteral("The output size \"%1\" cannot be used: width and height "
                                      "must be whole numbers of pixels from %2 to %3, written "
                                      "as width:height.")
                           .arg(size)
                           .arg(MinFrameSide)
                           .arg(MaxFrameSide));
    return std::nullopt;
}

// The sample rate as given; nothing when it is empty (the inputs' own rate is kept).
std::optional<StartRefusal> checkSampleRate(const QString& text, const QString& audioCodec,
                                            std::optional<int>* rate) {
    // An empty rate leaves *rate unset, so later checks treat the rate as unknown.
    if (text.isEmpty())
        return std::nullopt;
    const Range range{QStringLiteral("sample rate"), QStringLiteral("Hz"), MinSampleRate,
                      MaxSampleRate};
    int value = 0;
    if (const auto problem = numberProblem(text, range, &value))
        return refusal(QStringLiteral("Invalid Sample Rate"), *problem);
    // WMA is recognised by the profile's codec value, which is empty for MP3 and PCM, so those
    // never match.
    const bool wma = audioCodec == QLatin1String("wmav1") || audioCodec == QLatin1String("wmav2");
    if (wma && value > MaxWmaSampleRate)
        return refusal(QStringLiteral("Invalid Sample Rate"),
                       QStringLiteral("WMA audio takes a sample rate of at most %1 Hz, not %2.")
                           .arg(MaxWmaSampleRate)
                           .arg(value));
    *rate = value;
    return std::nullopt;
}

// Ties go to the higher rate. A wanted 23025 lies 975 from both 22050 and 24000, so 24000 wins.
int nearestMp2SampleRate(int wanted) {
    // Starting from a table entry means any wanted rate, even 0, maps to some MP2 rate.
    int best = Mp2SampleRates.first();
    for (const int rate : Mp2SampleRates)
        if (std::abs(rate - wanted) < std::abs(best - wanted) ||
            (std::abs(rate - wanted) == std::abs(best - wanted) && rate > best))
            best = rate;
    return best;
}

std::optional<StartRefusal> checkMp2Bitrate(int bitrate, std::optional<int> sampleRate,
                                            bool limited) {
    QList<int> allowed;
    // With no rate given, both tables are allowed. A rate of 44100 allows only the MPEG-1 list,
    // and 22050 only the lower-rate one.
    if (!sampleRate || nearestMp2SampleRate(*sampleRate) >= 32000)
        allowed += Mp2Bitrates;
    if (!sampleRate || nearestMp2SampleRate(*sampleRate) < 32000)
        allowed += Mp2LowRateBitrates;
    // Sorting and removing duplicates matter only after both lists were merged, as 32 through 160
    // overlap.
    std::sort(allowed.begin(), allowed.end());
    allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
    QStringList offered;
    // The listed choices leave out rates above 128 under the "MP2" caption, since such a request
    // was already lowered to 128. The membership test below still uses the full list.
    for (const int rate : allowed)
        if (!limited || rate <= Mp2CaptionLimit)
            offered << QString::number(rate);
    if (allowed.contains(bitrate))
        return std::nullopt;
    // The message names the rate as given, not the nearest MP2 rate the check used.
    return refusal(QStringLiteral("Invalid Audio Bitrate"),
                   QStringLiteral("MP2 audio%1 takes only these bitrates (kbit/s): %2; not %3.")
                       .arg(sampleRate ? QStringLiteral(" at %1 Hz").arg(*sampleRate) : QString(),
                            offered.join(QStringLiteral(", ")))
                       .arg(bitrate));
}

// The audio bitrate of the general audio encoder ("-oac lavc").
std::optional<StartRefusal> checkLavcAudio(const EncodingChoices& choices,
                                           const QString& audioCodec,
                                           std::optional<int> sampleRate) {
    // Any whole number from 1 to 10000 passes here. The codec-specific limits follow.
    const Range range{QStringLiteral("audio bitrate"), QStringLiteral("kbit/s"), 1,
                      MaxAudioBitrate};
    int bitrate = 0;
    if (const auto problem = numberProblem(choices.text(SettingBox::Abitrate), range, &bitrate))
        return refusal(QStringLiteral("Invalid Audio Bitrate"), *problem);
    // limited follows the box caption, while the MP2 and WMA rules follow the profile's codec
    // value. The two come from different places.
    const bool limited = choices.text(SettingBox::Acodec) == QLatin1String("MP2");
    // The value is lowered, not refused, to match the option builder's limit: 192 under the "MP2"
    // caption is checked as 128.
    if (limited && bitrate > Mp2CaptionLimit)
        bitrate = Mp2CaptionLimit;
    if (audioCodec == QLatin1String("mp2") || audioCodec == QLatin1String("mp2fixed"))
        return checkMp2Bitrate(bitrate, sampleRate, limited);
    // WMA adds only a lower bound. A bitrate of 16 is refused as "at least 24 kbit/s, not 16".
    if ((audioCodec == QLatin1String("wmav1") || audioCodec == QLatin1String("wmav2")) &&
        bitrate < MinWmaBitrate)
        return refusal(QStringLiteral("Invalid Audio Bitrate"),
                       QStringLiteral("WMA audio needs an audio bitrate of at least %1 kbit/s, "
                                      "not %2.")
                           .arg(MinWmaBitrate)
                           .arg(bitrate));
    // Any other codec value, such as the default "ac3", needs only the general range.
    return std::nullopt;
}

// The MP3 encoder's settings come from the profile's lists only.
std::optional<StartRefusal> checkMp3(const IniFile& profile, const EncodingChoices& choices) {
    // Modes are compared exactly, so they must be lower case. Missing entries default to vbr,
    // quality 6 and bitrate 224.
    const QString mode =
        profileValue(profile, choices, SettingBox::EncodeTo, QStringLiteral("vbr"));
    int value = 0;
    // In vbr mode only the quality is checked, as 0 to 9, and the bitrate entry is never read.
    if (mode == QLatin1String("vbr")) {
        const QString quality =
            profileValue(profile, choices, SettingBox::Quality, QStringLiteral("6"));
        if (const auto problem =
                numberProblem(quality, {QStringLiteral("MP3 quality"), QString(), 0, 9}, &value))
            return refusal(QStringLiteral("Invalid MP3 Quality"), *problem);
        return std::nullopt;
    }
    // Any other mode is refused by name, an upper-case "VBR" included.
    if (mode != QLatin1String("abr") && mode != QLatin1String("cbr"))
        return refusal(QStringLiteral("Invalid MP3 Mode"),
                       QStringLiteral("The MP3 mode \"%1\" is not one the encoder knows (vbr, abr "
                                      "or cbr).")
                           .arg(mode));
    const QString bitrate =
        profileValue(profile, choices, SettingBox::Bitrate, QStringLiteral("224"));
    // abr and cbr share the same bitrate range, 8 to 320 kbit/s.
    if (const auto problem = numberProblem(
            bitrate, {QStringLiteral("MP3 bitrate"), QStringLiteral("kbit/s"), 8, 320}, &value))
        return refusal(QStringLiteral("Invalid MP3 Bitrate"), *problem);
    return std::nullopt;
}

} // namespace

std::optional<StartRefusal> CheckEncodingChoices(const QString& profilePath,
                                                 const EncodingChoices& choices) {
    // The profile is opened once for the audio and channel reads. checkFrameSize takes the path
    // because GetVideoSizeValue reads the profile by path.
    const IniFile profile(profilePath);
    if (auto refused = checkFrameSize(profilePath, choices))
        return refused;

    // value is scratch space: only the range check matters here.
    int value = 0;
    if (const auto problem = numberProblem(
            choices.text(SettingBox::Vbitrate),
            {QStringLiteral("video bitrate"), QStringLiteral("kbit/s"), 1, MaxVideoBitrate},
            &value))
        return refusal(QStringLiteral("Invalid Video Bitrate"), *problem);

    // The caption decides the audio encoder, as the option builder does.
    const QString caption = choices.text(SettingBox::Acodec);
    const bool mp3 = caption == QLatin1String("MP3");
    const bool pcm = caption == QLatin1String("PCM");
    // MP3 and PCM leave audioCodec empty, so the sample-rate check skips its WMA rule for them.
    const QString audioCodec =
        mp3 || pcm ? QString()
                   : profileValue(profile, choices, SettingBox::Acodec, QStringLiteral("ac3"));

    // This is filled only when a rate was given and passed, so the MP2 check can tell "not given"
    // apart from a value.
    std::optional<int> sampleRate;
    if (auto refused = checkSampleRate(choices.text(SettingBox::Srate), audioCodec, &sampleRate))
        return refused;
    if (mp3) {
        if (auto refused = checkMp3(profile, choices))
            return refused;
    } else if (!pcm) {
        // Every caption except MP3 and PCM goes through the general encoder's checks. PCM gets no
        // bitrate check at all.
        if (auto refused = checkLavcAudio(choices, audioCodec, sampleRate))
            return refused;
    }

    // Channels are checked last for every codec, PCM included: 1 to 8, defaulting to 2.
    const QString channels =
        profileValue(profile, choices, SettingBox::Channels, QStringLiteral("2"));
    if (const auto problem = numberProblem(
            channels, {QStringLiteral("number of channels"), QString(), 1, 8}, &value))
        return refusal(QStringLiteral("Invalid Channels"), *problem);
    return std::nullopt;
}
