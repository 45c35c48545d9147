#pragma once

#include "encoder/options.h"

#include <optional>
#include <string>

namespace encoder {

// Corvane tells each conversion the option string its join will get, in the
// environment (the command line stays as it is). A conversion that can use
// it encodes the picture once, as the join would, and marks the file; the
// join then copies that picture instead of encoding it a second time.
inline constexpr const char* kJoinHintVariable = "CORVANE_JOIN_OPTIONS";

// The conversion's options with the join's picture settings (codec, bit rate
// or quantiser, key-frame interval, macroblock decision, aspect) and
// markPicture set, when `hint` can serve: it parses, encodes its picture
// itself with a codec whose pieces can be copied one after another, and
// wants the frame size and rate the conversion writes. When the join also
// writes MP3 at a sample rate and channel count of its own, its sound
// settings come too, with markSound. Otherwise nothing, and the conversion
// runs exactly as without a hint. `conversion` must be a conversion (no
// -lavcopts of its own). `whyNot` (when given) receives a short reason when
// nothing is returned.
std::optional<EncoderOptions> HintedConversion(const EncoderOptions& conversion,
                                               const std::string& hint,
                                               std::string* whyNot = nullptr);

// Whether pictures of an ffmpeg video encoder, encoded piece by piece, play
// as one picture when copied one after another: no reordered frames, every
// piece starting on a key frame that needs nothing before it. Each is
// joined frame for frame in tests/encoder/test_hintedRuns.
bool CopiesAcrossPieces(const std::string& encoder);

// ffprobe's name for what an ffmpeg video encoder writes ("msmpeg4" writes
// "msmpeg4v3", "flv" "flv1").
std::string ProbedCodecName(const std::string& encoder);

} // namespace encoder
