#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace encoder {

// Reading an MPEG program stream (MPEG-1 system stream, MPEG-2 PS, VOB) as
// the sequence of its top-level pieces: pack headers, system headers, PES
// packets and the end code. Enough to rewrite the packets of one stream and
// copy the rest byte for byte.

// A file read by offset through a window, so a front-to-back walk costs one
// read per window.
class FileWindow final {
public:
    explicit FileWindow(int fd);
    // The bytes at [offset, offset + size), or null past the end of the file
    // or on a read error (error() tells which).
    const std::uint8_t* at(std::int64_t offset, std::size_t size);
    bool error() const { return m_error; }

private:
    int m_fd;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_start = 0;
    bool m_error = false;
};

enum class ItemKind { PackHeader, SystemHeader, Packet, EndCode };

struct StreamItem {
    ItemKind kind = ItemKind::Packet;
    std::uint8_t code = 0; // the start code's last byte (a packet's stream id)
    std::int64_t offset = 0;
    std::size_t size = 0;
};

// The item at `offset`; nullopt at the end of the file or where the bytes are
// no program stream item (then `window.error()` tells a read error apart).
std::optional<StreamItem> ReadItem(FileWindow& window, std::int64_t offset);

// The header of a private stream 1 packet (DVD audio), split into the parts a
// rewrite keeps and the parts it recomputes.
struct PrivatePacketHeader {
    bool mpeg2 = true;
    std::uint8_t mpeg2Flags = 0x81;  // the first flag byte (MPEG-2 syntax)
    std::vector<std::uint8_t> extra; // MPEG-2 PES extension, or MPEG-1 STD buffer field
    std::optional<std::int64_t> pts; // 90 kHz
    std::uint8_t substream = 0;
    std::size_t payloadOffset = 0; // from the packet's start, past the 4-byte substream header
};

// Parses a private stream 1 packet whose substream carries a 4-byte header
// (AC-3, DTS, LPCM); nullopt for a layout this reader does not rewrite (DTS
// fields, ESCR, trick modes, CRCs).
std::optional<PrivatePacketHeader> ParsePrivatePacket(const std::uint8_t* packet, std::size_t size);

// Writes a private stream 1 packet of exactly `size` bytes: the header, the
// substream's 4 bytes and `payload`; a shortfall of under 6 bytes goes into
// header stuffing, a larger one into a padding packet after it.
std::vector<std::uint8_t> PrivatePacket(const PrivatePacketHeader& header, std::uint8_t frames,
                                        std::uint16_t firstFramePointer,
                                        const std::uint8_t* payload, std::size_t payloadSize,
                                        std::size_t size);

// The bytes a private stream 1 packet's header takes before its payload.
std::size_t PrivatePacketOverhead(const PrivatePacketHeader& header, bool withPts);

} // namespace encoder
