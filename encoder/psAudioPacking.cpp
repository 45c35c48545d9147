#include "encoder/psAudioPacking.h"

#include "encoder/programStream.h"
#include "encoder/scratchFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace encoder {

namespace {

// A packet may not end this close after a frame's start: the header is 7
// bytes, and one more keeps clear of readers that look a byte further.
constexpr std::int64_t kProtectedBytes = 8;
constexpr std::size_t kPackSize = 2048;
constexpr int kSamplesPerFrame = 1536;

// AC-3 frame sizes in 16-bit words, by sample rate code (48, 44.1, 32 kHz)
// and frame size code.
constexpr std::array<std::array<int, 38>, 3> kFrameWords{{
    {64,  64,  80,  80,  96,  96,  112,  112,  128,  128,  160,  160, 192,
     192, 224, 224, 256, 256, 320, 320,  384,  384,  448,  448,  512, 512,
     640, 640, 768, 768, 896, 896, 1024, 1024, 1152, 1152, 1280, 1280},
    {69,  70,  87,  88,  104, 105, 121,  122,  139,  140,  174,  175, 208,
     209, 243, 244, 278, 279, 348, 349,  417,  418,  487,  488,  557, 558,
     696, 697, 835, 836, 975, 976, 1114, 1115, 1253, 1254, 1393, 1394},
    {96,  96,  120,  120,  144,  144,  168,  168,  192,  192,  240,  240, 288,
     288, 336, 336,  384,  384,  480,  480,  576,  576,  672,  672,  768, 768,
     960, 960, 1152, 1152, 1344, 1344, 1536, 1536, 1728, 1728, 1920, 1920},
}};
constexpr std::array<int, 3> kSampleRates{48000, 44100, 32000};

bool IsAc3Substream(std::uint8_t substream) {
    return substream >= 0x80 && substream <= 0x87;
}

std::string Why(const std::string& what, const std::string& path) {
    return "Cannot " + what + " '" + path + "': " + std::strerror(errno);
}

struct AudioPacket {
    std::int64_t offset = 0; // of the packet in the file
    std::size_t size = 0;
    PrivatePacketHeader header;
    std::int64_t streamStart = 0; // of its payload in the AC-3 stream
    std::size_t payloadSize = 0;
    std::int64_t packOffset = 0; // the pack header it follows
    std::size_t packHeaderSize = 0;
};

// The AC-3 stream's packets, or nothing to do.
struct Scan {
    std::vector<AudioPacket> packets;
    std::int64_t streamSize = 0;
    bool usable = false;
};

Scan ScanFile(FileWindow& window, std::int64_t fileSize) {
    Scan scan;
    std::int64_t offset = 0;
    std::int64_t packOffset = -1;
    std::size_t packHeaderSize = 0;
    std::optional<std::uint8_t> substream;
    while (offset < fileSize) {
        const std::optional<StreamItem> item = ReadItem(window, offset);
        if (!item)
            return {};
        if (item->kind == ItemKind::PackHeader) {
            packOffset = item->offset;
            packHeaderSize = item->size;
        } else if (item->kind == ItemKind::Packet && item->code == 0xbd) {
            const std::uint8_t* bytes = window.at(item->offset, item->size);
            const std::optional<PrivatePacketHeader> header = ParsePrivatePacket(bytes, item->size);
            if (!header)
                return {}; // a layout we do not rewrite
            if (IsAc3Substream(header->substream)) {
                if ((substream && *substream != header->substream) || packOffset < 0)
                    return {};
                substream = header->substream;
                AudioPacket packet{item->offset,
                                   item->size,
                                   *header,
                                   scan.streamSize,
                                   item->size - header->payloadOffset,
                                   packOffset,
                                   packHeaderSize};
                scan.streamSize += std::int64_t(packet.payloadSize);
                scan.packets.push_back(packet);
            }
        }
        offset += std::int64_t(item->size);
    }
    scan.usable = !scan.packets.empty() && offset == fileSize;
    return scan;
}

// Reads the AC-3 stream by its own offsets, through the packets that carry it.
class StreamReader final {
public:
    StreamReader(int fd, const std::vector<AudioPacket>& packets)
        : m_window(fd), m_packets(packets) {}

    // Appends [start, end) of the stream to `out`; false on a read error.
    bool read(std::int64_t start, std::int64_t end, std::vector<std::uint8_t>* out) {
        auto it = std::upper_bound(m_packets.begin(), m_packets.end(), start,
                                   [](std::int64_t value, const AudioPacket& packet) {
                                       return value < packet.streamStart;
                                   });
        for (--it; start < end && it != m_packets.end(); ++it) {
            const std::int64_t from = start - it->streamStart;
            const std::int64_t count =
                std::min<std::int64_t>(end - start, std::int64_t(it->payloadSize) - from);
            const std::uint8_t* bytes = m_window.at(
                it->offset + std::int64_t(it->header.payloadOffset) + from, std::size_t(count));
            if (!bytes)
                return false;
            out->insert(out->end(), bytes, bytes + count);
            start += count;
        }
        return start == end;
    }

private:
    FileWindow m_window;
    const std::vector<AudioPacket>& m_packets;
};

struct Frames {
    std::vector<std::int64_t> starts; // in the stream
    std::vector<std::int64_t> pts;    // 90 kHz, one for each frame
};

// Walks the chain of AC-3 frames; nothing when the stream is not one.
std::optional<Frames> FindFrames(StreamReader& reader, const Scan& scan) {
    Frames frames;
    int sampleRate = 0;
    std::vector<std::uint8_t> header;
    for (std::int64_t at = 0; at < scan.streamSize;) {
        frames.starts.push_back(at);
        if (at + 6 > scan.streamSize)
            break; // a cut-off last frame: nothing follows it
        header.clear();
        if (!reader.read(at, at + 6, &header) || header[0] != 0x0b || header[1] != 0x77)
            return std::nullopt;
        const int rateCode = header[4] >> 6;
        const int sizeCode = header[4] & 0x3f;
        const int bitstreamId = header[5] >> 3;
        if (rateCode == 3 || sizeCode >= 38 || bitstreamId > 10)
            return std::nullopt; // reserved codes, or E-AC-3
        if (sampleRate != 0 && sampleRate != kSampleRates[std::size_t(rateCode)])
            return std::nullopt;
        sampleRate = kSampleRates[std::size_t(rateCode)];
        at += 2 * kFrameWords[std::size_t(rateCode)][std::size_t(sizeCode)];
    }

    // A packet's time is its first starting frame's; the others follow by
    // the frame's length.
    const std::size_t count = frames.starts.size();
    std::vector<std::optional<std::int64_t>> known(count);
    for (const AudioPacket& packet : scan.packets) {
        if (!packet.header.pts)
            continue;
        const auto first =
            std::lower_bound(frames.starts.begin(), frames.starts.end(), packet.streamStart);
        if (first != frames.starts.end() &&
            *first < packet.streamStart + std::int64_t(packet.payloadSize)) {
            std::optional<std::int64_t>& slot = known[std::size_t(first - frames.starts.begin())];
            if (!slot)
                slot = packet.header.pts;
        }
    }
    const auto anchor =
        std::find_if(known.begin(), known.end(), [](const auto& pts) { return pts.has_value(); });
    if (anchor == known.end())
        return std::nullopt;
    const double ticksPerFrame = kSamplesPerFrame * 90000.0 / sampleRate;
    std::size_t anchorIndex = std::size_t(anchor - known.begin());
    for (std::size_t i = 0; i < count; ++i) {
        if (known[i])
            anchorIndex = i;
        const double offsetFrames = double(std::int64_t(i) - std::int64_t(anchorIndex));
        frames.pts.push_back(*known[anchorIndex] + std::llround(offsetFrames * ticksPerFrame));
    }
    return frames;
}

// Which part of the stream a packet of a given size carries.
struct Piece {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool hasPts = false;
};

// A packet of `size` bytes from `start` of the stream, ending no later than
// `limit`: the writer's own end for a packet it wrote, so its data never comes
// sooner than it planned for the reader's buffer.
std::optional<Piece> PlanPacket(const PrivatePacketHeader& header, std::size_t size,
                                std::int64_t start, std::int64_t limit,
                                const std::vector<std::int64_t>& starts) {
    const std::int64_t withoutPts =
        std::int64_t(size) - std::int64_t(PrivatePacketOverhead(header, false));
    const std::int64_t withPts =
        std::int64_t(size) - std::int64_t(PrivatePacketOverhead(header, true));
    if (withoutPts < 0)
        return std::nullopt;
    const auto startsWithin = [&](std::int64_t end) {
        const auto first = std::lower_bound(starts.begin(), starts.end(), start);
        return first != starts.end() && *first < end;
    };
    // A packet in which a frame starts carries that frame's time, in room the
    // payload gives up.
    Piece piece{start, std::min(start + withoutPts, limit), false};
    if (startsWithin(piece.end))
        piece.end = std::min(start + std::max<std::int64_t>(withPts, 0), limit);
    // The last frame starting at or before the end: end at its start rather
    // than inside its header.
    const std::int64_t frameStart =
        *(std::upper_bound(starts.begin(), starts.end(), piece.end) - 1);
    if (frameStart > start && piece.end - frameStart < kProtectedBytes)
        piece.end = frameStart;
    piece.hasPts = startsWithin(piece.end);
    return piece;
}

std::vector<std::uint8_t> BuildPacket(PrivatePacketHeader header, const Piece& piece,
                                      std::size_t size, const Frames& frames,
                                      const std::vector<std::uint8_t>& payload) {
    const auto first = std::lower_bound(frames.starts.begin(), frames.starts.end(), piece.start);
    const auto last = std::lower_bound(first, frames.starts.end(), piece.end);
    const std::size_t count = std::size_t(last - first);
    header.pts.reset();
    std::uint16_t pointer = 0;
    if (piece.hasPts) {
        header.pts = frames.pts[std::size_t(first - frames.starts.begin())];
        // Counted from the byte after the pointer itself, as DVD players read it.
        pointer = std::uint16_t(*first - piece.start + 1);
    }
    return PrivatePacket(header, std::uint8_t(std::min<std::size_t>(count, 255)), pointer,
                         payload.data(), payload.size(), size);
}

// Writes bytes through a buffer into a file descriptor.
class Output final {
public:
    explicit Output(int fd) : m_fd(fd) {}
    void put(const std::uint8_t* bytes, std::size_t size) {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        if (m_buffer.size() >= (1u << 20))
            flush();
    }
    void put(const std::vector<std::uint8_t>& bytes) { put(bytes.data(), bytes.size()); }
    bool flush() {
        std::size_t done = 0;
        while (m_ok && done < m_buffer.size()) {
            const ssize_t count = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            m_ok = count > 0;
            done += m_ok ? std::size_t(count) : 0;
        }
        m_buffer.clear();
        return m_ok;
    }

private:
    int m_fd;
    std::vector<std::uint8_t> m_buffer;
    bool m_ok = true;
};

// A new file in the output's folder: unnamed until it replaces the output.
struct Replacement {
    int fd = -1;
    std::string name; // empty while unnamed
};

Replacement MakeReplacement(const std::string& path) {
    Replacement replacement;
    replacement.fd = open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (replacement.fd >= 0)
        return replacement;
    std::string pattern = path + ".corvane-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    replacement.fd = mkstemp(name.data());
    if (replacement.fd >= 0)
        replacement.name = name.data();
    return replacement;
}

bool PutInPlace(Replacement& replacement, const std::string& path) {
    if (replacement.name.empty()) {
        const std::string name = path + ".corvane-" + std::to_string(getpid());
        const std::string self = "/proc/self/fd/" + std::to_string(replacement.fd);
        unlink(name.c_str());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return false;
        replacement.name = name;
    }
    return rename(replacement.name.c_str(), path.c_str()) == 0;
}

} // namespace

std::optional<std::string> KeepAc3HeadersWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Why("read", path);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    FileWindow window(fd);
    const Scan scan = ScanFile(window, info.st_size);
    StreamReader reader(fd, scan.packets);
    const std::optional<Frames> frames =
        scan.usable ? FindFrames(reader, scan) : std::optional<Frames>();
    if (window.error()) {
        close(fd);
        return Why("read", path);
    }
    if (!frames) {
        close(fd);
        return std::nullopt;
    }

    // The new layout; nothing to do when it is the old one.
    std::vector<Piece> pieces;
    std::int64_t next = 0;
    bool changed = false;
    for (const AudioPacket& packet : scan.packets) {
        const std::optional<Piece> piece =
            PlanPacket(packet.header, packet.size, next,
                       packet.streamStart + std::int64_t(packet.payloadSize), frames->starts);
        if (!piece) {
            close(fd);
            return std::nullopt;
        }
        changed = changed || piece->start != packet.streamStart ||
                  piece->end != packet.streamStart + std::int64_t(packet.payloadSize) ||
                  piece->hasPts != packet.header.pts.has_value();
        pieces.push_back(*piece);
        next = piece->end;
    }
    if (!changed && next == scan.streamSize) {
        close(fd);
        return std::nullopt;
    }

    Replacement replacement = MakeReplacement(path);
    if (replacement.fd < 0) {
        close(fd);
        return Why("write beside", path);
    }
    Output output(replacement.fd);
    const AudioPacket& lastPacket = scan.packets.back();
    // What the stream has left after its last packet goes into packs of
    // their own, right after that packet's pack, with its clock.
    const auto putRest = [&] {
        PrivatePacketHeader header = lastPacket.header;
        header.extra.clear();
        const std::uint8_t* pack = window.at(lastPacket.packOffset, lastPacket.packHeaderSize);
        const std::vector<std::uint8_t> packHeader(pack, pack + lastPacket.packHeaderSize);
        const std::size_t size = kPackSize - packHeader.size();
        while (next < scan.streamSize) {
            const std::optional<Piece> piece =
                PlanPacket(header, size, next, scan.streamSize, frames->starts);
            std::vector<std::uint8_t> payload;
            if (!piece || !reader.read(piece->start, piece->end, &payload))
                return false;
            output.put(packHeader);
            output.put(BuildPacket(header, *piece, size, *frames, payload));
            next = piece->end;
        }
        return true;
    };

    bool ok = true;
    bool restPending = false;
    std::size_t index = 0;
    next = pieces.back().end;
    for (std::int64_t offset = 0; ok && offset < info.st_size;) {
        const std::optional<StreamItem> item = ReadItem(window, offset);
        ok = item.has_value();
        if (!ok)
            break;
        if (restPending && item->kind != ItemKind::Packet) {
            ok = putRest();
            restPending = false;
        }
        if (index < scan.packets.size() && item->offset == scan.packets[index].offset) {
            std::vector<std::uint8_t> payload;
            ok = ok && reader.read(pieces[index].start, pieces[index].end, &payload);
            output.put(BuildPacket(scan.packets[index].header, pieces[index], item->size, *frames,
                                   payload));
            restPending = ++index == scan.packets.size();
        } else if (const std::uint8_t* bytes = window.at(item->offset, item->size)) {
            output.put(bytes, item->size);
        } else {
            ok = false;
        }
        offset += std::int64_t(item->size);
    }
    if (ok && restPending)
        ok = putRest();
    ok = ok && output.flush() && fchmod(replacement.fd, info.st_mode & 07777) == 0 &&
         PutInPlace(replacement, path);
    const std::optional<std::string> failure =
        ok ? std::nullopt : std::optional<std::string>(Why("rewrite", path));
    if (!ok && !replacement.name.empty())
        unlink(replacement.name.c_str());
    close(replacement.fd);
    close(fd);
    return failure;
}

} // namespace encoder
