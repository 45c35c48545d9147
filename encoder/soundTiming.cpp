/*
 * Looks up two facts about a named audio encoder: how many samples of start-up padding it writes,
 * and which sample rate it will really use when asked for one. Both functions compare the encoder
 * name against fixed strings. An unknown encoder gets a padding of 0 and keeps the wanted rate
 * unchanged.
 */
#include "encoder/soundTiming.h"

#include <cstdlib>
#include <vector>

namespace encoder {

long EncoderPadding(const std::string& audioEncoder, int sampleRate) {
    // ffmpeg 5's encoders, as they stamp their first packet.
    if (audioEncoder == "libmp3lame")
        return 1105; // LAME's 576 and the decoder's 529
    if (audioEncoder == "aac")
        return 1024;
    if (audioEncoder == "ac3" || audioEncoder == "ac3_fixed" || audioEncoder == "eac3")
        return 256;
    if (audioEncoder == "mp2" || audioEncoder == "mp2fixed")
        return 481;
    if (audioEncoder == "libopus")
        return 312;
    // For WMA, 16000 Hz gives 512, 22050 Hz gives 1024, and 32000 Hz gives 1024 for wmav1 but 2048
    // for wmav2.
    if (audioEncoder == "wmav1" || audioEncoder == "wmav2") {
        // One WMA frame, whose length follows the sample rate.
        if (sampleRate <= 16000)
            return 512;
        if (sampleRate <= 22050 || (audioEncoder == "wmav1" && sampleRate <= 32000))
            return 1024;
        return 2048;
    }
    return 0;
}

int SupportedSampleRate(const std::string& audioEncoder, int wanted) {
    std::vector<int> rates;
    if (audioEncoder == "libmp3lame")
        rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    else if (audioEncoder == "mp2" || audioEncoder == "mp2fixed")
        rates = {16000, 22050, 24000, 32000, 44100, 48000};
    else if (audioEncoder == "ac3" || audioEncoder == "ac3_fixed" || audioEncoder == "eac3")
        rates = {32000, 44100, 48000};
    else if (audioEncoder == "libopus")
        rates = {8000, 12000, 16000, 24000, 48000};
    // A non-positive wanted rate is passed through untouched, as is any rate for an encoder with
    // no list.
    if (rates.empty() || wanted <= 0)
        return wanted;
    int best = rates.front();
    // The nearest rate wins, and a tie goes to the higher rate. For example, libopus asked for
    // 10000 sees 8000 and 12000 both 2000 away and picks 12000; ac3 asked for 40000 picks 44100.
    for (const int rate : rates)
        if (std::abs(rate - wanted) < std::abs(best - wanted) ||
            (std::abs(rate - wanted) == std::abs(best - wanted) && rate > best))
            best = rate;
    return best;
}

} // namespace encoder
