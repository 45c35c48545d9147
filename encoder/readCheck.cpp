#include "encoder/readCheck.h"

#include "encoder/lineBuffer.h"
#include "encoder/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace encoder {

namespace {

// How much of a program stream's end is read to follow its last packs.
constexpr std::streamoff kTailBytes = 256 * 1024;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string FileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "the file" for a job of one input, else the file by its name.
std::string TheFile(const std::string& path, bool nameFiles) {
    return nameFiles ? "'" + FileName(path) + "'" : std::string("the file");
}

bool IsProgramStream(const InputFacts& input) {
    return input.formatName == "mpeg";
}

std::string FileTail(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff size = file.tellg();
    const std::streamoff start = std::max<std::streamoff>(0, size - kTailBytes);
    file.seekg(start);
    std::string tail(std::size_t(size - start), '\0');
    file.read(tail.data(), std::streamsize(tail.size()));
    return file ? tail : std::string();
}

// MPEG system start codes: 00 00 01 followed by BA (pack), BB (system
// header), B9 (end) or BC..FF (packets with a 16-bit length).
enum class Step { Next, Ended, CutOff, Lost };

unsigned Byte(const std::string& data, std::size_t at) {
    return static_cast<unsigned char>(data[at]);
}

bool StartCodeAt(const std::string& data, std::size_t at) {
    return at + 3 < data.size() && data[at] == 0 && data[at + 1] == 0 && Byte(data, at + 2) == 1;
}

// One element of a program stream at `at`: moves `at` past it.
Step NextElement(const std::string& data, std::size_t& at) {
    const std::size_t left = data.size() - at;
    if (left == 0)
        return Step::Ended;
    if (left < 4) {
        // A start code cut short; fewer bytes may as well be padding.
        const bool cut = left == 3 && data[at] == 0 && data[at + 1] == 0 && Byte(data, at + 2) == 1;
        return cut ? Step::CutOff : Step::Lost;
    }
    if (!StartCodeAt(data, at))
        return Step::Lost;
    const unsigned code = Byte(data, at + 3);
    std::size_t length = 0;
    if (code == 0xB9) {
        length = 4;
    } else if (code == 0xBA) {
        if (left < 5)
            return Step::CutOff;
        const unsigned marker = Byte(data, at + 4);
        if ((marker & 0xC0) == 0x40) { // MPEG-2: 14 bytes and stuffing
            if (left < 14)
                return Step::CutOff;
            length = 14 + (Byte(data, at + 13) & 0x07);
        } else if ((marker & 0xF0) == 0x20) { // MPEG-1
            length = 12;
        } else {
            return Step::Lost;
        }
    } else if (code >= 0xBB) {
        if (left < 6)
            return Step::CutOff;
        length = 6 + (Byte(data, at + 4) << 8 | Byte(data, at + 5));
    } else {
        return Step::Lost; // a video start code: not at a packet's border
    }
    if (length > left)
        return Step::CutOff;
    at += length;
    return Step::Next;
}

} // namespace

ReadLength MeasureReadLength(const InputFacts& input) {
    ReadLength length;
    if (input.videoPackets > 0 && input.frameRate.num > 0 && input.frameRate.den > 0)
        length.read =
            std::max(double(input.videoPackets) / input.frameRate.value(), input.timedPictureSpan);
    const double lead =
        input.videoStart > input.formatStart ? input.videoStart - input.formatStart : 0.0;
    if (input.videoDuration > 0)
        length.declared = input.videoDuration;
    else if (input.formatDuration > lead)
        length.declared = input.formatDuration - lead;
    return length;
}

bool FallsShort(const ReadLength& length) {
    if (length.read < 0 || length.declared <= 0)
        return false;
    return length.declared - length.read > std::max(0.5, 0.02 * length.declared);
}

bool CountFallsShort(const ReadLength& length, const Rate& frameRate) {
    if (length.read < 0 || length.declared <= 0 || frameRate.num <= 0 || frameRate.den <= 0)
        return false;
    // AVI declares a frame more than it holds; more than that is no rounding.
    return length.declared - length.read > std::min(0.5, 1.5 / frameRate.value());
}

bool ProgramStreamEndsInsideAPacket(const std::string& tail) {
    // Find a pack whose chain of elements runs to the end; a chain that
    // breaks started at bytes that only looked like a pack, so try the next.
    for (std::size_t pack = tail.find(std::string("\0\0\1\xBA", 4)); pack != std::string::npos;
         pack = tail.find(std::string("\0\0\1\xBA", 4), pack + 1)) {
        std::size_t at = pack;
        Step step = Step::Next;
        while (step == Step::Next)
            step = NextElement(tail, at);
        if (step == Step::Ended)
            return false;
        if (step == Step::CutOff)
            return true;
        // After the end code there may be anything; the stream itself was whole.
        if (at >= 4 && tail.compare(at - 4, 4, std::string("\0\0\1\xB9", 4)) == 0)
            return false;
    }
    return false;
}

void RefuseUnreadableInputs(const std::vector<InputFacts>& inputs, bool nameFiles) {
    for (const InputFacts& input : inputs) {
        // A picture that skips frames was measured by its packets' times
        // already (the probe looks whenever the count falls short).
        const ReadLength length = MeasureReadLength(input);
        if (FallsShort(length))
            throw Failure("only " + OneDecimal(length.read) + " s of " +
                          OneDecimal(length.declared) + " s" +
                          (nameFiles ? " of '" + FileName(input.path) + "'" : std::string()) +
                          " could be read: the file is cut off or damaged");
        if (IsProgramStream(input) && ProgramStreamEndsInsideAPacket(FileTail(input.path)))
            throw Failure(TheFile(input.path, nameFiles) +
                          " is cut off: it ends in the middle of its data");
    }
}

std::string ExplainUnreadable(const std::string& probeErrorText) {
    if (Contains(probeErrorText, "moov atom not found"))
        return "it is cut off or damaged (its index is missing)";
    return {};
}

void DamageWatch::feed(const std::string& chunk) {
    TakeWholeLines(
        m_pending, chunk, [this](const std::string& line) { takeLine(line); }, "\r\n");
    // A line without an end is no report worth keeping whole.
    if (m_pending.size() > 4096)
        m_pending.clear();
}

void DamageWatch::finish() {
    if (!m_pending.empty())
        takeLine(m_pending);
    m_pending.clear();
}

void DamageWatch::takeLine(const std::string& line) {
    // Reports of the demuxer (data missing from the file) and of the decoders
    // (data that is there but wrong). Only these count: ffmpeg also prints
    // harmless complaints about files that play well.
    const bool cutOff = Contains(line, "partial file");
    const bool damaged = cutOff || Contains(line, "Invalid NAL unit size") ||
                         Contains(line, "missing picture in access unit") ||
                         Contains(line, "Error splitting the input into NAL units") ||
                         Contains(line, "Error at MB") || Contains(line, "damaged at") ||
                         Contains(line, "Invalid mb type") || Contains(line, "concealing") ||
                         Contains(line, "error while decoding MB") ||
                         Contains(line, "Header missing") || Contains(line, "packet_obj_size") ||
                         Contains(line, "Error while decoding stream #");
    if (!damaged)
        return;
    m_cutOff = m_cutOff || cutOff;
    // "Error while decoding stream #1:0: ..." names the input by its number.
    const auto mark = line.find("stream #");
    if (mark != std::string::npos) {
        char* end = nullptr;
        const char* number = line.c_str() + mark + 8;
        const long input = std::strtol(number, &end, 10);
        if (end != number && *end == ':' && input >= 0 && std::size_t(input) < m_damaged.size()) {
            m_damaged[std::size_t(input)] = true;
            return;
        }
    }
    m_damagedSomewhere = true;
}

std::optional<std::string> DamageWatch::reason() const {
    const Input* damaged = nullptr;
    for (std::size_t i = 0; i < m_inputs.size() && !damaged; ++i)
        if (m_damaged[i] && m_inputs[i].reportsCount)
            damaged = &m_inputs[i];
    bool allCount = !m_inputs.empty();
    for (const Input& input : m_inputs)
        allCount = allCount && input.reportsCount;
    if (!damaged && !(m_damagedSomewhere && allCount))
        return std::nullopt;
    std::string subject = "the file";
    if (m_nameFiles) {
        std::string path = damaged ? damaged->path : std::string();
        if (!damaged && m_inputs.size() == 1)
            path = m_inputs.front().path;
        subject = path.empty() ? std::string("one of the files") : "'" + FileName(path) + "'";
    }
    return subject + (m_cutOff ? " is cut off or damaged: part of its data is missing"
                               : " is damaged: part of it cannot be decoded");
}

bool DamageReportsCount(const InputFacts& input) {
    const std::string container = input.formatName.substr(0, input.formatName.find(','));
    for (const char* stream : {"mpeg", "mpegts", "mpegvideo", "h264", "hevc", "m4v"})
        if (container == stream)
            return false;
    return true;
}

DamageWatch WatchRun(const std::vector<std::string>& runArgs,
                     const std::vector<InputFacts>& inputs) {
    bool allCount = true;
    for (const InputFacts& input : inputs)
        allCount = allCount && DamageReportsCount(input);
    std::vector<DamageWatch::Input> watched;
    for (const std::string& path : RunInputs(runArgs)) {
        // A list of files stands for all of them.
        bool counts = allCount;
        for (const InputFacts& input : inputs)
            if (!path.empty() && input.path == path)
                counts = DamageReportsCount(input);
        watched.push_back({path, counts});
    }
    return DamageWatch(std::move(watched), inputs.size() > 1);
}

std::vector<std::string> RunInputs(const std::vector<std::string>& args) {
    std::vector<std::string> inputs;
    static const std::string scheme = "file:";
    bool list = false; // the next input is read by the concat demuxer
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-f")
            list = args[i + 1] == "concat";
        if (args[i] != "-i")
            continue;
        const std::string& url = args[i + 1];
        inputs.push_back(!list && url.rfind(scheme, 0) == 0 ? url.substr(scheme.size())
                                                            : std::string());
        list = false;
    }
    return inputs;
}

} // namespace encoder
