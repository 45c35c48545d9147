/*
 * Decides which panels of the output settings dialog show and checks the dialog's values when OK
 * is pressed, without touching any widget. IsWholeNumber is the single number test: it parses the
 * sign and digits by hand and keeps the value within the signed 32-bit range. CheckOutputSettings
 * applies that test to each text in a fixed order and stops at the first failure. The failure
 * carries the check's number, its message and the field to focus, plus a corrected value for the
 * MP2 limit.
 */
#include "core/profiles/outputSettingsRules.h"

#include <limits>

namespace {

// MP2 audio above this many kbit/s is not offered to the encoder.
constexpr int Mp2MaxBitrate = 128;

} // namespace

bool ShowsMp3Panel(const QString& audioCodecText) {
    return audioCodecText == QLatin1String("MP3");
}

bool ShowsQuality(int encodeToSelected) {
    // Index 0 of the "MP3 Encode" box. Any other index, or -1 for nothing selected, shows the
    // bitrate box instead.
    return encodeToSelected == 0;
}

bool IsWholeNumber(const QString& text, int* value) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text or a lone sign is not a number.
    if (i == text.size())
        return false;
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
        // The running value may reach INT_MAX + 1 so that -2147483648 is accepted. Anything larger
        // stops at once, so a long run of digits cannot overflow qint64. For example, "2147483648"
        // passes here but fails the positive check below.
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    // After negation, only a positive value above INT_MAX can still be out of range.
    if (number > std::numeric_limits<int>::max())
        return false;
    if (value)
        *value = static_cast<int>(number);
    return true;
}

std::optional<SettingsCheckFailure> CheckOutputSettings(const EncodingChoices& c) {
    if (!IsWholeNumber(c.text(SettingBox::Vbitrate)))
        return SettingsCheckFailure{1,
                                    QStringLiteral("Invalid Video Bitrate"),
                                    QStringLiteral("The video bitrate is invalid."),
                                    SettingsField::Vbitrate,
                                    {}};
    // Width and height are checked only in manual size mode, the only mode that uses them.
    if (c.sizeMode == SizeMode::ManualSize) {
        if (!IsWholeNumber(c.width))
            return SettingsCheckFailure{2,
                                        QStringLiteral("Invalid Width"),
                                        QStringLiteral("The output width is invalid."),
                                        SettingsField::Width,
                                        {}};
        if (!IsWholeNumber(c.height))
            return SettingsCheckFailure{3,
                                        QStringLiteral("Invalid Height"),
                                        QStringLiteral("The output height is invalid."),
                                        SettingsField::Height,
                                        {}};
    }
    if (!IsWholeNumber(c.text(SettingBox::Srate)))
        return SettingsCheckFailure{4,
                                    QStringLiteral("Invalid Sample Rate"),
                                    QStringLiteral("The sample rate is invalid."),
                                    SettingsField::Srate,
                                    {}};
    // Checked whatever the audio codec, even while the MP3 panel hides the box.
    int audioBitrate = 0;
    if (!IsWholeNumber(c.text(SettingBox::Abitrate), &audioBitrate))
        return SettingsCheckFailure{5,
                                    QStringLiteral("Invalid Audio Bitrate"),
                                    QStringLiteral("The Audio bitrate is invalid."),
                                    SettingsField::Abitrate,
                                    {}};
    // The limit applies to the parsed value, so "+200" and "0200" are caught too. The codec
    // caption must be exactly "MP2".
    if (c.text(SettingBox::Acodec) == QLatin1String("MP2") && audioBitrate > Mp2MaxBitrate)
        return SettingsCheckFailure{
            // The failure carries "128" so the dialog can set the box to the maximum before
            // showing the message.
            6, QStringLiteral("Invalid Audio Bitrate"),
            QStringLiteral("The maximum value of audio bitrate for MP2 codec is 128"),
            SettingsField::Abitrate, QString::number(Mp2MaxBitrate)};
    return std::nullopt;
}
