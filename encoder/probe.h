#pragma once

#include "encoder/options.h"

#include <string>
#include <vector>

namespace encoder {

// What the encoder needs to know of one input, read with ffprobe.
struct InputFacts {
    std::string path;
    std::string formatName;
    double formatStart = 0;     // seconds; ffmpeg counts every stream from here
    double formatDuration = -1; // seconds, -1 when unknown

    bool hasVideo = false;
    std::string videoCodec;
    int width = 0;
    int height = 0;
    long sarNum = 1;
    long sarDen = 1;
    Rate frameRate;         // the stream's average rate; 0/1 when unknown
    double videoStart = -1; // seconds, -1 when unknown
    double videoDuration = -1;
    long videoPackets = -1;
    Rate videoTimeBase{0, 1}; // the unit of the picture's times, e.g. 1/15360; 0/1 unknown
    // Seconds from the first picture packet's time to the end of the last,
    // asked only when counting the packets falls short (see CountFallsShort);
    // -1 when not asked or the file gives no times.
    double timedPictureSpan = -1;
    // Degrees the stored picture is turned clockwise to stand as its maker
    // saw it (a phone held upright stores its picture on its side): 0, 90,
    // 180 or 270, from the stream's display matrix.
    int rotation = 0;
    std::string fieldOrder;      // ffprobe's: "progressive", "tt", "bb", "tb", "bt" or empty
    bool reordersFrames = false; // B-frames: pictures stored out of the order they are shown
    // The marks of an intermediate made for its join: its picture's
    // ("corvane picture ...") and, when its sound was made for the join too,
    // its sound's ("sound ..."); else empty.
    std::string pictureMark;
    std::string soundMark;
    long videoBitRate = -1; // bit/s over the whole picture, -1 when the file does not tell
    // The most frames from one key frame to the next (or to the end), asked
    // only of an AVI input of a conversion that may copy it for its join
    // (see ProbeInput); -1 when not asked.
    long longestKeyInterval = -1;

    bool hasAudio = false;
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    double audioStart = -1; // seconds, -1 when unknown
    double audioDuration = -1;
    long audioPackets = -1;
    Rate audioTimeBase{0, 1}; // AVI gives MP3 one tick per frame (1152/44100); 0/1 unknown

    // How long the picture lasts from the start of the file: frames counted
    // over the frame rate where the file allows, since containers round their
    // own duration fields (AVI adds a frame, MPEG streams start late); the
    // packets' times where the picture skips frames, which the count misses.
    double pictureSeconds() const;
    // Whether reading can start at a whole second with every later picture
    // keeping the time it has when the file is read from its start.
    bool seeksExactly() const;
    // Display aspect ratio of the picture as it is shown, width over height:
    // its pixels' shape and its rotation taken into account.
    double displayAspect() const;
    // Whether the picture holds two fields woven into each frame, and which
    // of them is shown first.
    bool interlaced() const;
    bool topFieldFirst() const;
};

// Whether the picture has a packet for every frame its length holds: an AVI
// whose sound began before its picture (ffmpeg shifts the picture by an
// MP3 encoder's delay) skips a frame near its start, which its frame count
// in the header shows and its packets do not.
bool EveryFrameAPacket(const InputFacts& input);

// Reads ffprobe's "compact" output (sections stream and format, and packet
// lines with stream_index and flags when asked for) into facts. Pure, so it
// is tested on recorded text.
InputFacts ParseProbeOutput(const std::string& path, const std::string& text);

// Runs ffprobe on one file; throws Failure naming the file when it cannot be
// read. With `keyFrames`, an AVI file's packets are listed with their flags
// as they are counted, for longestKeyInterval (what a conversion told its
// join needs to know whether the file already is the join's picture).
InputFacts ProbeInput(const std::string& path, bool keyFrames = false);

// Probes several files a few at a time (each probe mostly waits on the disk
// and on ffprobe's start), returning their facts in order; throws the first
// input's failure in input order.
std::vector<InputFacts> ProbeInputs(const std::vector<std::string>& paths, bool keyFrames = false);

} // namespace encoder
