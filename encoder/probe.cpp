#include "encoder/probe.h"

#include "encoder/childProcess.h"
#include "encoder/ffmpegCommand.h"
#include "encoder/lineBuffer.h"
#include "encoder/readCheck.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace encoder {

namespace {

using Fields = std::map<std::string, std::string>;

double Seconds(const Fields& fields, const std::string& key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return -1;
    double value = 0;
    const std::string& text = it->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

long Whole(const Fields& fields, const std::string& key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return -1;
    long value = 0;
    const std::string& text = it->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

std::string Text(const Fields& fields, const std::string& key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// "25/1", "16:9": two positive whole numbers, or nothing.
bool Ratio(const std::string& text, long* num, long* den) {
    const auto separator = text.find_first_of("/:");
    if (separator == std::string::npos)
        return false;
    Fields split{{"n", text.substr(0, separator)}, {"d", text.substr(separator + 1)}};
    const long n = Whole(split, "n");
    const long d = Whole(split, "d");
    if (n <= 0 || d <= 0)
        return false;
    *num = n;
    *den = d;
    return true;
}

// A stream's unit of time; 0/1 when ffprobe gives none.
Rate TimeBase(const Fields& fields) {
    Rate rate;
    Ratio(Text(fields, "time_base"), &rate.num, &rate.den);
    return rate;
}

// ffprobe gives a display matrix's rotation counter-clockwise, in degrees;
// the picture is turned the other way to stand upright. Only quarter turns
// are taken: others are not what a camera writes. A missing rotation reads
// as -1, which rounds to none.
int QuarterTurns(double counterClockwise) {
    const long turns = std::lround(-counterClockwise / 90.0);
    return int(((turns % 4) + 4) % 4) * 90;
}

// The most frames from one key frame to the next (or to the end), fed one
// packet's flags at a time in the order they are stored.
class KeyFrameGaps {
public:
    void take(const std::string& flags) {
        if (flags.empty())
            return;
        if (flags.front() == 'K') {
            m_longest = std::max(m_longest, m_sinceKey);
            m_sinceKey = 0;
        } else if (m_sinceKey < 0) {
            m_startsOnKey = false;
        }
        if (m_sinceKey >= 0)
            ++m_sinceKey;
    }
    // -1 when no packet came or the first was no key frame.
    long longest() const {
        return m_startsOnKey && m_sinceKey >= 0 ? std::max(m_longest, m_sinceKey) : -1;
    }

private:
    long m_longest = 0;
    long m_sinceKey = -1; // frames since the last key frame; -1 before the first
    bool m_startsOnKey = true;
};

// Whether a file is an AVI (RIFF), whose packets' flags tell its key frames.
bool IsAviFile(const std::string& path) {
    char head[12] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return read == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "AVI ", 4) == 0;
}

// A file made for its join says so in one field: "corvane picture P", and
// " sound S" after it when its sound was made for the join as well.
void ReadMarks(const std::string& text, InputFacts* facts) {
    const std::string picture = "corvane picture ";
    if (text.rfind(picture, 0) != 0)
        return;
    const auto sound = text.find(" sound ", picture.size());
    facts->pictureMark = text.substr(0, sound);
    if (sound != std::string::npos)
        facts->soundMark = text.substr(sound + 1);
}

Fields ParseLine(const std::string& line) {
    Fields fields;
    std::stringstream stream(line);
    std::string piece;
    while (std::getline(stream, piece, '|')) {
        const auto equals = piece.find('=');
        if (equals != std::string::npos)
            fields[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    return fields;
}

// Runs ffprobe over every packet of the picture, handing `onLine` one line
// of the `entries` asked for per packet as the lines arrive.
ChildResult PictureFacts(const std::string& path, const std::string& entries,
                         const std::function<void(const std::string&)>& onLine) {
    std::string pending;
    return RunStreaming(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of",
         "csv=p=0", FileUrl(path)},
        [&](const std::string& chunk) { TakeWholeLines(pending, chunk, onLine); }, nullptr, 1000);
}

// The picture's span by the packets' own times, from the first packet to the
// end of the last, read without decoding; -1 when the file gives no times.
// Unlike a count of packets, it is right for a picture that skips frames
// (an AVI with dropped frames stores no packet for them).
double TimedPictureSeconds(const std::string& path) {
    double first = -1;
    double end = -1;
    auto takeLine = [&](const std::string& line) {
        // "pts,dts,duration", each a number or "N/A".
        double fields[3] = {-1, -1, 0};
        std::size_t start = 0;
        for (int i = 0; i < 3 && start <= line.size(); ++i) {
            const auto comma = std::min(line.find(',', start), line.size());
            const std::string text = line.substr(start, comma - start);
            char* stop = nullptr;
            const double value = std::strtod(text.c_str(), &stop);
            if (stop != text.c_str() && *stop == '\0')
                fields[i] = value;
            start = comma + 1;
        }
        const double time = fields[0] >= 0 ? fields[0] : fields[1];
        if (time < 0)
            return;
        first = first < 0 ? time : std::min(first, time);
        end = std::max(end, time + std::max(0.0, fields[2]));
    };
    const ChildResult result =
        PictureFacts(path, "packet=pts_time,dts_time,duration_time", takeLine);
    if (result.exitCode != 0 || first < 0)
        return -1;
    return end - first;
}

} // namespace

double InputFacts::pictureSeconds() const {
    const double lead = videoStart > formatStart ? videoStart - formatStart : 0.0;
    if (videoPackets > 0 && frameRate.num > 0)
        return lead + std::max(double(videoPackets) / frameRate.value(), timedPictureSpan);
    if (videoDuration > 0)
        return lead + videoDuration;
    return formatDuration;
}

bool EveryFrameAPacket(const InputFacts& input) {
    if (input.videoPackets <= 0 || input.frameRate.num <= 0 || input.videoDuration < 0)
        return false;
    const double frame = 1.0 / input.frameRate.value();
    return std::abs(input.videoDuration - double(input.videoPackets) * frame) < frame / 2;
}

bool InputFacts::seeksExactly() const {
    // Containers that give every picture its own time; MPEG program and
    // transport streams time only some and land near, not on, a seek point.
    const std::string container = formatName.substr(0, formatName.find(','));
    const bool timed = container == "avi" || container == "asf" || container == "mov" ||
                       container == "matroska" || container == "flv";
    // Whole seconds must be whole ticks, or the shifted times round differently.
    // A picture that skips frames is read from its start: after a seek into
    // one (an AVI with dropped frames) ffmpeg gave its frames times a tick late.
    return timed && videoTimeBase.num == 1 && videoTimeBase.den > 0 && timedPictureSpan < 0;
}

double InputFacts::displayAspect() const {
    if (width <= 0 || height <= 0)
        return 0;
    const double stored = double(width) * double(sarNum) / (double(height) * double(sarDen));
    return rotation == 90 || rotation == 270 ? 1.0 / stored : stored;
}

bool InputFacts::interlaced() const {
    return fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt";
}

bool InputFacts::topFieldFirst() const {
    // The second letter is the field shown first ("tb": top stored first, bottom shown first).
    return fieldOrder == "tt" || fieldOrder == "bt";
}

InputFacts ParseProbeOutput(const std::string& path, const std::string& text) {
    InputFacts facts;
    facts.path = path;
    std::map<long, KeyFrameGaps> keyFrames; // by stream index, when packets are listed
    long videoIndex = -1;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        const auto bar = line.find('|');
        const std::string section = line.substr(0, bar);
        if (section == "packet") {
            // Many, and always "packet|stream_index=N|flags=XY": read without a map.
            const auto index = line.find("stream_index=");
            const auto flags = line.find("flags=");
            if (index != std::string::npos && flags != std::string::npos)
                keyFrames[std::atol(line.c_str() + index + 13)].take(line.substr(flags + 6));
            continue;
        }
        const Fields fields = ParseLine(line);
        if (section == "format") {
            facts.formatName = Text(fields, "format_name");
            facts.formatStart = std::max(0.0, Seconds(fields, "start_time"));
            facts.formatDuration = Seconds(fields, "duration");
            const std::string mark = Text(fields, std::string("tag:") + kMarkKey);
            ReadMarks(mark, &facts);
        } else if (section == "stream") {
            const std::string type = Text(fields, "codec_type");
            // A cover picture is a video stream of one frame, not the picture.
            if (type == "video" && !facts.hasVideo &&
                Text(fields, "disposition:attached_pic") != "1") {
                facts.hasVideo = true;
                videoIndex = Whole(fields, "index");
                facts.videoCodec = Text(fields, "codec_name");
                facts.width = int(Whole(fields, "width"));
                facts.height = int(Whole(fields, "height"));
                if (!Ratio(Text(fields, "sample_aspect_ratio"), &facts.sarNum, &facts.sarDen))
                    facts.sarNum = facts.sarDen = 1;
                if (!Ratio(Text(fields, "avg_frame_rate"), &facts.frameRate.num,
                           &facts.frameRate.den))
                    Ratio(Text(fields, "r_frame_rate"), &facts.frameRate.num, &facts.frameRate.den);
                facts.videoStart = Seconds(fields, "start_time");
                facts.videoDuration = Seconds(fields, "duration");
                facts.videoPackets = Whole(fields, "nb_read_packets");
                facts.videoBitRate = Whole(fields, "bit_rate");
                facts.videoTimeBase = TimeBase(fields);
                facts.fieldOrder = Text(fields, "field_order");
                facts.reordersFrames = Whole(fields, "has_b_frames") > 0;
                facts.rotation = QuarterTurns(Seconds(fields, "rotation"));
            } else if (type == "audio" && !facts.hasAudio) {
                facts.hasAudio = true;
                facts.audioCodec = Text(fields, "codec_name");
                facts.sampleRate = int(Whole(fields, "sample_rate"));
                facts.channels = int(Whole(fields, "channels"));
                facts.audioStart = Seconds(fields, "start_time");
                facts.audioDuration = Seconds(fields, "duration");
                facts.audioPackets = Whole(fields, "nb_read_packets");
                facts.audioTimeBase = TimeBase(fields);
            }
        }
    }
    if (const auto video = keyFrames.find(videoIndex); video != keyFrames.end())
        facts.longestKeyInterval = video->second.longest();
    return facts;
}

InputFacts ProbeInput(const std::string& path, bool keyFrames) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw Failure("Cannot read input '" + path + "': no such file");
    if (!S_ISREG(info.st_mode))
        throw Failure("Cannot read input '" + path + "': not a regular file");
    const ChildResult result = RunAndCapture(
        {"ffprobe", "-v", "error", "-count_packets", "-show_entries",
         "stream=index,codec_type,codec_name,width,height,sample_aspect_ratio,r_frame_rate,"
         "avg_frame_rate,time_base,field_order,has_b_frames,sample_rate,channels,start_time,"
         "duration,bit_rate,"
         "nb_read_packets:stream_disposition=attached_pic:stream_side_data=rotation:"
         "format=format_name,start_time,duration:format_tags=" +
             std::string(kMarkKey) +
             // Listed while the packets are counted anyway: no second pass.
             (keyFrames && IsAviFile(path) ? ":packet=stream_index,flags" : ""),
         "-of", "compact", FileUrl(path)});
    if (result.exitCode != 0) {
        std::string reason = LastLine(result.errorText);
        // ffprobe starts its message with the file's URL; the message names the file already.
        const std::string url = FileUrl(path) + ": ";
        if (reason.rfind(url, 0) == 0)
            reason.erase(0, url.size());
        if (const std::string known = ExplainUnreadable(result.errorText); !known.empty())
            reason = known;
        throw Failure("Cannot read input '" + path +
                      "': " + (reason.empty() ? std::string("not a video file") : reason));
    }
    InputFacts facts = ParseProbeOutput(path, result.outputText);
    if (!facts.hasVideo)
        throw Failure("Cannot read input '" + path + "': it holds no video stream");
    if (facts.width <= 0 || facts.height <= 0)
        throw Failure("Cannot read input '" + path + "': its picture has no frame size");
    // The packets' times count only up to the declared length: a stream whose
    // times jump must not stretch the picture beyond what the file says.
    if (const ReadLength length = MeasureReadLength(facts);
        CountFallsShort(length, facts.frameRate))
        facts.timedPictureSpan = std::min(TimedPictureSeconds(path), length.declared);
    return facts;
}

std::vector<InputFacts> ProbeInputs(const std::vector<std::string>& paths, bool keyFrames) {
    std::vector<InputFacts> facts(paths.size());
    std::vector<std::exception_ptr> failures(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            try {
                facts[i] = ProbeInput(paths[i], keyFrames);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers;
    const std::size_t count = std::min<std::size_t>(4, paths.size());
    for (std::size_t i = 1; i < count; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return facts;
}

} // namespace encoder
