/*
 * Turns MEncoder-style argument words into EncoderOptions and throws Failure, with a message
 * quoting the word, for anything it cannot take. ParseArguments runs ParseOptionWords over all the
 * words first and only then demands inputs, an output and both encoder modes. ParseOptionWords
 * treats non-option words as inputs and hands each option's value to a helper for -lavcopts,
 * -lameopts, -ofps and -vf, or to a range-checked number reader. Numbers go through
 * std::from_chars, so trailing text is refused. An option given twice keeps its later value.
 */
#include "encoder/options.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace encoder {

namespace {

// Every separator yields a piece, so "a::b" gives "a", "", "b" and empty text gives one empty
// piece; callers skip or refuse empty pieces.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// from_chars takes no leading '+', so one is stepped over here; a '-' still parses, which leaves
// sign checks to the callers' ranges.
bool ParseWhole(const std::string& text, long* value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, *value);
    // Requiring end == last refuses "12a"; a number too large for long makes from_chars report an
    // error, so it is refused as well.
    return error == std::errc() && end == last;
}

// A whole number within [low, high]; `what` names the value in the message.
long WholeValue(const std::string& text, const std::string& what, long low, long high) {
    long value = 0;
    if (!ParseWhole(text, &value))
        throw Failure(what + " needs a whole number, not '" + text + "'");
    // The value is tested after a successful parse, so "-3" for a range starting at 1 fails with
    // the range message, not the whole-number one.
    if (value < low || value > high)
        throw Failure(what + " must lie between " + std::to_string(low) + " and " +
                      std::to_string(high) + ", not " + text);
    return value;
}

bool ParseDecimal(const std::string& text, double* value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // The fixed format reads no exponent, so "1e3" stops after "1" and fails the end check;
    // isfinite rejects "inf" and "nan".
    const auto [end, error] = std::from_chars(first, last, *value, std::chars_format::fixed);
    return error == std::errc() && end == last && std::isfinite(*value);
}

// "30", "29.97" or "30000/1001".
Rate ParseRate(const std::string& text) {
    const auto slash = text.find('/');
    Rate rate;
    if (slash != std::string::npos) {
        if (!ParseWhole(text.substr(0, slash), &rate.num) ||
            !ParseWhole(text.substr(slash + 1), &rate.den))
            throw Failure("-ofps needs a frame rate such as 30, 29.97 or 30000/1001, not '" + text +
                          "'");
    } else {
        double value = 0;
        if (!ParseDecimal(text, &value))
            throw Failure("-ofps needs a frame rate such as 30, 29.97 or 30000/1001, not '" + text +
                          "'");
        // A decimal rate is kept to thousandths: "29.97" becomes 29970/1000, which the gcd step
        // below reduces to 2997/100.
        rate.num = std::lround(value * 1000.0);
        rate.den = 1000;
    }
    // The 1000 fps limit is checked on the fraction before reduction, which does not change its
    // value.
    if (rate.num <= 0 || rate.den <= 0 || rate.value() > 1000.0)
        throw Failure("-ofps needs a positive frame rate up to 1000, not '" + text + "'");
    // "60/2" reduces to 30/1, and "30000/1001" stays as it is because the gcd is 1.
    const long divisor = std::gcd(rate.num, rate.den);
    rate.num /= divisor;
    rate.den /= divisor;
    return rate;
}

// "16/9", "16:9" or a decimal such as 1.7778, handed to ffmpeg as "16:9" or the decimal.
std::string ParseAspect(const std::string& text) {
    // Both "16/9" and "16:9" come out as "16:9"; a decimal is handed on exactly as written.
    const auto separator = text.find_first_of("/:");
    if (separator != std::string::npos) {
        long num = 0;
        long den = 0;
        if (ParseWhole(text.substr(0, separator), &num) &&
            ParseWhole(text.substr(separator + 1), &den) && num > 0 && den > 0)
            return std::to_string(num) + ":" + std::to_string(den);
    } else {
        double value = 0;
        if (ParseDecimal(text, &value) && value > 0)
            return text;
    }
    throw Failure("aspect needs a ratio such as 16/9 or 1.7778, not '" + text + "'");
}

// Only lowercase ASCII letters, digits and '_' pass, so "H264" or "mpeg-4" is refused.
bool IsCodecName(const std::string& name) {
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// MEncoder takes a bitrate above 16000 as bit/s, anything else as kbit/s.
long VideoBitrate(const std::string& text) {
    const long value = WholeValue(text, "vbitrate", 1, 100000000);
    // 800 becomes 800000 bit/s, while 20000 stays 20000 bit/s because it is above 16000.
    return value > 16000 ? value : value * 1000;
}

// A sub-option is "key" or "key=value".
struct SubOption {
    std::string key;
    std::string value;
    bool hasValue;
};

// Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
SubOption SplitSubOption(const std::string& piece) {
    const auto equals = piece.find('=');
    if (equals == std::string::npos)
        return {piece, std::string(), false};
    return {piece.substr(0, equals), piece.substr(equals + 1), true};
}

void ParseLavcOpts(const std::string& text, EncoderOptions& options) {
    // Set even when the string holds no sub-options, so an empty -lavcopts still counts as given.
    options.lavcOptsGiven = true;
    const std::vector<std::string> pieces = Split(text, ':');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        if (piece.empty())
            continue;
        const auto [key, value, hasValue] = SplitSubOption(piece);
        // Checked per key so that flag-only keys such as autoaspect can be told apart from keys
        // missing their value.
        auto needValue = [&] {
            if (!hasValue)
                throw Failure("-lavcopts " + key + " needs a value (" + key + "=...)");
        };
        if (key == "vcodec" || key == "acodec") {
            needValue();
            if (!IsCodecName(value))
                throw Failure("-lavcopts " + key + " needs a codec name, not '" + value + "'");
            (key == "vcodec" ? options.videoCodec : options.audioCodec) = value;
        } else if (key == "vbitrate") {
            needValue();
            options.videoBitrate = VideoBitrate(value);
        } else if (key == "abitrate") {
            needValue();
            // abitrate is in kbit/s and stored in bit/s: 192 becomes 192000.
            options.audioBitrate = WholeValue(value, "abitrate", 1, 10000) * 1000;
        } else if (key == "vqscale") {
            needValue();
            options.videoQuantiser = int(WholeValue(value, "vqscale", 1, 31));
        } else if (key == "mbd") {
            needValue();
            options.macroblockDecision = int(WholeValue(value, "mbd", 0, 2));
        } else if (key == "keyint") {
            needValue();
            options.keyInterval = int(WholeValue(value, "keyint", 1, 10000));
        } else if (key == "threads") {
            needValue();
            // The value is only range-checked; nothing is stored.
            WholeValue(value, "threads", 1, 64); // ffmpeg picks its own thread count
        } else if (key == "autoaspect" && !hasValue) {
            // Clearing any earlier aspect makes the later of autoaspect and aspect win.
            options.autoAspect = true;
            options.aspect.reset();
        } else if (key == "aspect") {
            needValue();
            // ":" also separates the sub-options, so "aspect=16:9" arrives as
            // "aspect=16" and "9"; a bare number after a whole number joins it.
            std::string ratio = value;
            long denominator = 0;
            // "aspect=16:9" arrives as pieces "aspect=16" and "9" and is rebuilt as "16:9", with
            // ++i consuming the "9". A value already holding '/', ':' or '.' is never joined, so
            // "aspect=16/9" leaves the next piece alone.
            if (i + 1 < pieces.size() && ratio.find_first_of("/:.") == std::string::npos &&
                ParseWhole(pieces[i + 1], &denominator))
                ratio += ":" + pieces[++i];
            options.aspect = ParseAspect(ratio);
            options.autoAspect = false;
        } else if ((key == "v4mv" || key == "trell" || key == "vhq") && !hasValue) {
            // Quality hints that the chosen encoder settings already cover.
            if (key == "vhq")
                options.macroblockDecision = 2;
        } else {
            throw Failure("Unknown -lavcopts option '" + piece + "'");
        }
    }
}

void ParseLameOpts(const std::string& text, EncoderOptions& options) {
    options.lameOptsGiven = true;
    for (const std::string& piece : Split(text, ':')) {
        if (piece.empty())
            continue;
        const auto [key, value, hasValue] = SplitSubOption(piece);
        if (key == "vbr" && hasValue) {
            // LAME's numbering: 0 constant, 3 average, the others variable.
            const long mode = WholeValue(value, "vbr", 0, 4);
            // vbr=0 gives Cbr, vbr=3 gives Abr, and vbr=1, 2 or 4 gives Vbr.
            options.mp3Mode = mode == 0 ? Mp3Mode::Cbr : mode == 3 ? Mp3Mode::Abr : Mp3Mode::Vbr;
        } else if ((key == "abr" || key == "cbr") && !hasValue) {
            options.mp3Mode = key == "abr" ? Mp3Mode::Abr : Mp3Mode::Cbr;
        } else if (key == "q" && hasValue) {
            options.mp3Quality = int(WholeValue(value, "q", 0, 9));
        } else if (key == "br" && hasValue) {
            options.mp3Bitrate = int(WholeValue(value, "br", 8, 320));
        } else {
            throw Failure("Unknown -lameopts option '" + piece + "'");
        }
    }
}

void ParseVideoFilter(const std::string& text, EncoderOptions& options) {
    // Every comma-separated filter must be scale; with several, the last sets the size. An empty
    // -vf value gives one empty name and is refused.
    for (const std::string& filter : Split(text, ',')) {
        const auto equals = filter.find('=');
        const std::string name = filter.substr(0, equals);
        if (name != "scale")
            throw Failure("Unsupported video filter '" + filter + "' (only scale=W:H)");
        // "scale" without '=' leaves size empty and fails the two-part check below.
        const std::vector<std::string> size = equals == std::string::npos
                                                  ? std::vector<std::string>{}
                                                  : Split(filter.substr(equals + 1), ':');
        long width = 0;
        long height = 0;
        if (size.size() != 2 || !ParseWhole(size[0], &width) || !ParseWhole(size[1], &height) ||
            width < 2 || height < 2 || width > 8192 || height > 8192)
            throw Failure("scale needs a frame size such as scale=640:480, not '" + filter + "'");
        options.width = int(width);
        options.height = int(height);
    }
}

} // namespace

EncoderOptions ParseOptionWords(const std::vector<std::string>& args) {
    EncoderOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Empty words are skipped rather than taken as input names.
        if (arg.empty())
            continue;
        // A lone "-" and any word not starting with '-' are taken as input paths, in order.
        if (arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        static const char* const valued[] = {"-o",    "-ovc", "-oac",      "-lavcopts", "-lameopts",
                                             "-ofps", "-vf",  "-channels", "-srate"};
        bool known = false;
        for (const char* name : valued)
            known = known || arg == name;
        // Every known option takes a value, so an unknown word starting with '-' cannot be passed
        // over as a flag.
        if (!known)
            throw Failure("Unknown option '" + arg + "'");
        // An option left without its value at the end of the line keeps the
        // source's value: an empty sample rate in a profile ends the line in "-srate".
        if (i + 1 >= args.size())
            continue;
        // The next word is taken as the value even when it starts with '-', so "-o -x" writes to a
        // file named "-x".
        const std::string& value = args[++i];
        if (arg == "-o") {
            options.output = value;
        } else if (arg == "-ovc") {
            if (value == "lavc")
                options.videoMode = VideoMode::Lavc;
            else if (value == "copy")
                options.videoMode = VideoMode::Copy;
            else
                throw Failure("Unsupported video encoder '-ovc " + value + "' (lavc or copy)");
        } else if (arg == "-oac") {
            if (value == "mp3lame")
                options.audioMode = AudioMode::Mp3Lame;
            else if (value == "pcm")
                options.audioMode = AudioMode::Pcm;
            else if (value == "lavc")
                options.audioMode = AudioMode::Lavc;
            else if (value == "copy")
                options.audioMode = AudioMode::Copy;
            else
                throw Failure("Unsupported audio encoder '-oac " + value +
                              "' (mp3lame, pcm, lavc or copy)");
        } else if (arg == "-lavcopts") {
            ParseLavcOpts(value, options);
        } else if (arg == "-lameopts") {
            ParseLameOpts(value, options);
        } else if (arg == "-ofps") {
            options.frameRate = ParseRate(value);
        } else if (arg == "-vf") {
            ParseVideoFilter(value, options);
        } else if (arg == "-channels") {
            options.channels = int(WholeValue(value, "-channels", 1, 8));
        } else if (arg == "-srate") {
            // The sample rate must lie in 1000–384000 Hz and the channel count above in 1–8.
            options.sampleRate = int(WholeValue(value, "-srate", 1000, 384000));
        }
    }
    return options;
}

EncoderOptions ParseArguments(const std::vector<std::string>& args) {
    // Checks come after all words are read, so options may appear in any order relative to the
    // inputs.
    const EncoderOptions options = ParseOptionWords(args);
    if (options.inputs.empty())
        throw Failure("No input file given");
    if (options.output.empty())
        throw Failure("No output file given (-o FILE)");
    // Both modes must be set explicitly; there is no default video or audio encoder.
    if (!options.videoMode)
        throw Failure("No video encoder selected (-ovc lavc or -ovc copy)");
    if (!options.audioMode)
        throw Failure("No audio encoder selected (-oac mp3lame, pcm, lavc or copy)");
    return options;
}

} // namespace encoder
