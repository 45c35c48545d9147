#include "encoder/joinHint.h"

#include "encoder/ffmpegCommand.h"

#include <sstream>
#include <vector>

namespace encoder {

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

} // namespace

bool CopiesAcrossPieces(const std::string& encoder) {
    // MPEG-1/2 are left out: their streams never say that they hold no
    // reordered frames, and their outputs (program streams) are never
    // copied into anyway.
    for (const char* name : {"mpeg4", "msmpeg4", "msmpeg4v2", "wmv1", "wmv2", "flv"})
        if (encoder == name)
            return true;
    return false;
}

std::string ProbedCodecName(const std::string& encoder) {
    if (encoder == "msmpeg4")
        return "msmpeg4v3";
    if (encoder == "flv")
        return "flv1";
    return encoder;
}

std::optional<EncoderOptions> HintedConversion(const EncoderOptions& conversion,
                                               const std::string& hint, std::string* whyNot) {
    auto refuse = [whyNot](const char* reason) -> std::optional<EncoderOptions> {
        if (whyNot)
            *whyNot = reason;
        return std::nullopt;
    };
    if (conversion.lavcOptsGiven || conversion.videoMode != VideoMode::Lavc)
        return refuse("this run is not a conversion");
    EncoderOptions join;
    try {
        join = ParseOptionWords(Words(hint));
    } catch (const Failure&) {
        return refuse("they do not parse");
    }
    // The join must encode its picture itself, with settings of its own.
    if (!join.lavcOptsGiven || join.videoMode != VideoMode::Lavc || !join.inputs.empty() ||
        !join.output.empty())
        return refuse("the join does not encode its picture with settings of its own");
    if (!CopiesAcrossPieces(VideoEncoderName(join.videoCodec.value_or("mpeg4"))))
        return refuse("the join's video codec cannot be copied piece by piece");
    // The join takes the intermediates' size and rate when it names none.
    if (!conversion.width || !conversion.height || !conversion.frameRate)
        return refuse("this conversion names no frame size or rate");
    if ((join.width && *join.width != *conversion.width) ||
        (join.height && *join.height != *conversion.height))
        return refuse("the join wants another frame size");
    if (join.frameRate && !SameRate(*join.frameRate, *conversion.frameRate))
        return refuse("the join wants another frame rate");

    EncoderOptions hinted = conversion;
    hinted.lavcOptsGiven = true;
    hinted.markPicture = true;
    hinted.videoCodec = join.videoCodec;
    hinted.videoBitrate = join.videoBitrate;
    hinted.videoQuantiser = join.videoQuantiser;
    hinted.macroblockDecision = join.macroblockDecision;
    hinted.keyInterval = join.keyInterval;
    hinted.autoAspect = join.autoAspect;
    hinted.aspect = join.aspect;
    // The sound as well, when the join writes MP3 (the intermediate's own
    // format) at a rate and channel count it names: the join can then copy
    // it instead of encoding it once more.
    if (join.audioMode == AudioMode::Mp3Lame && join.sampleRate && join.channels) {
        hinted.markSound = true;
        hinted.lameOptsGiven = join.lameOptsGiven;
        hinted.mp3Mode = join.mp3Mode;
        hinted.mp3Quality = join.mp3Quality;
        hinted.mp3Bitrate = join.mp3Bitrate;
        hinted.sampleRate = join.sampleRate;
        hinted.channels = join.channels;
    }
    return hinted;
}

} // namespace encoder
