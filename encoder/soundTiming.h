#pragma once

#include <string>

namespace encoder {

// How many samples an audio encoder puts before the sound it is given (its
// start-up delay: LAME's 1105, AAC's 1024, ...), at `sampleRate`; 0 for
// encoders without one. A player that does not know of them (AVI has no place
// to say so) plays them first, so the sound runs late by that much; ffmpeg
// stamps them before time 0, and its muxers then move the picture after them.
long EncoderPadding(const std::string& audioEncoder, int sampleRate);

// The sample rate an audio encoder will write when asked for `wanted`: the
// wanted rate where the encoder takes it, else the nearest it takes (ffmpeg
// would pick it itself, and the graph must count samples at the rate written).
int SupportedSampleRate(const std::string& audioEncoder, int wanted);

} // namespace encoder
