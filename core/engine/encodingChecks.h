#pragma once

#include "core/engine/startChecks.h"

#include <QString>

#include <optional>

class EncodingChoices;

// Whether the encoder can use the encoding choices as the option builder will
// pass them, whether they were typed in the output settings dialog or come
// straight from a profile that the dialog never checked: the frame size, the
// video and audio bitrates, the sample rate, the channels and the MP3
// settings, each against the range the chosen codec accepts. The first value
// that cannot be used is refused with a box that names it and says where to
// change it. An empty sample rate is allowed: the output then keeps the
// inputs' own rate.
std::optional<StartRefusal> CheckEncodingChoices(const QString& profilePath,
                                                 const EncodingChoices& choices);
