#pragma once

#include <optional>
#include <string>

namespace encoder {

// ffmpeg's MPEG program stream writer fills every audio packet to the brim,
// so now and then an AC-3 frame's 7-byte header is split between two packets.
// Readers that time frames by the packet in which their header ends (ffmpeg's
// own among them) then give two frames one time and lose the next frame's:
// "non monotonically increasing dts", a gap, a click. This rewrites such a
// file so that no AC-3 packet ends inside a frame's header: the packet ends
// at the frame's start instead and the frame goes on in the next one, every
// packet keeps its place and size (stuffing or padding fills it) and the few
// bytes left at the end go into one more pack after the last audio pack.
//
// Files without AC-3 sound, with more than one AC-3 stream or with a layout
// this does not know are left as they are. Returns a one-line reason when the
// file could not be read or rewritten; the file is then unchanged.
std::optional<std::string> KeepAc3HeadersWhole(const std::string& path);

} // namespace encoder
