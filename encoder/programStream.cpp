/*
 * Reads an MPEG program stream one top-level item at a time through a buffered window on a file
 * descriptor, and parses and rebuilds private stream 1 packets. ReadItem uses FileWindow::at to
 * check each start code and size the item. ParsePrivatePacket splits a packet's MPEG-2 or MPEG-1
 * header into the parts kept and its PTS. PrivatePacket writes a packet back at a fixed size,
 * using PrivatePacketOverhead to find the room left over. A pointer returned by at stays valid
 * only until the next call that refills the window.
 */
#include "encoder/programStream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace encoder {

namespace {

// Each refill reads at least 1 MiB from the requested offset, so a front-to-back walk over items
// of a few KiB reads the file once per mebibyte.
constexpr std::size_t kWindowSize = 1 << 20;

std::size_t BigEndian16(const std::uint8_t* bytes) {
    return std::size_t(bytes[0]) << 8 | bytes[1];
}

// A 33-bit timestamp is spread over 5 bytes with marker bits: 3 bits in byte 0, 8 in byte 1, 7 in
// byte 2, 8 in byte 3 and 7 in byte 4.
std::int64_t ReadTimestamp(const std::uint8_t* bytes) {
    return std::int64_t((bytes[0] >> 1) & 7) << 30 | std::int64_t(bytes[1]) << 22 |
           std::int64_t(bytes[2] >> 1) << 15 | std::int64_t(bytes[3]) << 7 | (bytes[4] >> 1);
}

// This is the inverse of ReadTimestamp: `prefix` fills the top nibble (2 marks a PTS alone), and
// every marker bit is set to 1.
void WriteTimestamp(std::uint8_t prefix, std::int64_t value, std::vector<std::uint8_t>* out) {
    out->push_back(std::uint8_t(prefix << 4 | ((value >> 30) & 7) << 1 | 1));
    out->push_back(std::uint8_t(value >> 22));
    out->push_back(std::uint8_t(((value >> 15) & 0x7f) << 1 | 1));
    out->push_back(std::uint8_t(value >> 7));
    out->push_back(std::uint8_t((value & 0x7f) << 1 | 1));
}

// The length of an MPEG-2 PES extension starting at `bytes` (its flag byte
// included), or 0 when it does not fit in `available`.
std::size_t ExtensionLength(const std::uint8_t* bytes, std::size_t available) {
    if (available < 1)
        return 0;
    const std::uint8_t flags = bytes[0];
    std::size_t length = 1;
    if (flags & 0x80)
        length += 16; // private data
    if (flags & 0x40) {
        if (length >= available)
            return 0;
        // The length byte is read only after checking that it lies inside `available`.
        length += 1 + bytes[length]; // pack header field
    }
    if (flags & 0x20)
        length += 2; // sequence counter
    if (flags & 0x10)
        length += 2; // P-STD buffer
    if (flags & 0x01) {
        if (length >= available)
            return 0;
        length += 1 + (bytes[length] & 0x7f);
    }
    return length <= available ? length : 0;
}

} // namespace

FileWindow::FileWindow(int fd) : m_fd(fd) {}

// A hit returns a pointer into the cached bytes. A miss refills the window starting exactly at
// `offset`, so after a refill only the end of the file can make a request fail.
const std::uint8_t* FileWindow::at(std::int64_t offset, std::size_t size) {
    const std::int64_t end = m_start + std::int64_t(m_buffer.size());
    if (offset >= m_start && offset + std::int64_t(size) <= end)
        return m_buffer.data() + (offset - m_start);
    // The window grows beyond 1 MiB only for a request larger than that.
    m_buffer.resize(std::max(kWindowSize, size));
    std::size_t filled = 0;
    while (filled < m_buffer.size()) {
        const ssize_t count = pread(m_fd, m_buffer.data() + filled, m_buffer.size() - filled,
                                    offset + std::int64_t(filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            m_error = true;
        // A count of 0 means end of file, and an error also ends the loop. The buffer then shrinks
        // to what was read, and m_error stays set.
        if (count <= 0)
            break;
        filled += std::size_t(count);
    }
    m_buffer.resize(filled);
    m_start = offset;
    return filled >= size ? m_buffer.data() : nullptr;
}

std::optional<StreamItem> ReadItem(FileWindow& window, std::int64_t offset) {
    // Six bytes hold the start code and either a PES length field or the first byte of a pack
    // header.
    const std::uint8_t* head = window.at(offset, 6);
    if (!head || head[0] != 0 || head[1] != 0 || head[2] != 1)
        return std::nullopt;
    StreamItem item;
    item.code = head[3];
    item.offset = offset;
    if (item.code == 0xb9) {
        item.kind = ItemKind::EndCode;
        item.size = 4;
    } else if (item.code == 0xba) {
        item.kind = ItemKind::PackHeader;
        // A pack header whose top bits are 01 is MPEG-2: 14 bytes plus the stuffing count held in
        // the low 3 bits of byte 13, so a count of 3 gives 17 bytes. A nibble of 0010 marks
        // MPEG-1, which is a fixed 12 bytes.
        if ((head[4] >> 6) == 1) {
            const std::uint8_t* pack = window.at(offset, 14);
            if (!pack)
                return std::nullopt;
            item.size = 14 + (pack[13] & 7);
        } else if ((head[4] >> 4) == 2) {
            item.size = 12;
        } else {
            return std::nullopt;
        }
    } else if (item.code >= 0xbb) {
        item.kind = item.code == 0xbb ? ItemKind::SystemHeader : ItemKind::Packet;
        // The 16-bit length counts the bytes after itself, so a length of 2042 gives a 2048-byte
        // item.
        item.size = 6 + BigEndian16(head + 4);
    } else {
        return std::nullopt;
    }
    // This checks that the whole item is readable, so callers can later fetch it with at(offset,
    // size).
    if (!window.at(offset, item.size))
        return std::nullopt;
    return item;
}

std::optional<PrivatePacketHeader> ParsePrivatePacket(const std::uint8_t* packet,
                                                      std::size_t size) {
    PrivatePacketHeader header;
    std::size_t at = 6;
    if (size < 9)
        return std::nullopt;
    if ((packet[6] & 0xc0) == 0x80) {
        const std::uint8_t flags = packet[7];
        const std::size_t headerLength = packet[8];
        const std::size_t dataEnd = 9 + headerLength;
        // DTS, ESCR, ES rate, trick mode, copy info and CRC: not written for
        // audio by any muxer we run, so not rewritten either.
        if ((flags & 0xc0) != 0x80 && (flags & 0xc0) != 0x00)
            return std::nullopt;
        // The check on 0x3e rejects ESCR, ES rate, trick mode, copy info and CRC fields. A header
        // length that runs past the packet is rejected too.
        if (flags & 0x3e || dataEnd > size)
            return std::nullopt;
        header.mpeg2Flags = packet[6];
        at = 9;
        if (flags & 0x80) {
            if (at + 5 > dataEnd)
                return std::nullopt;
            header.pts = ReadTimestamp(packet + at);
            at += 5;
        }
        if (flags & 0x01) {
            const std::size_t length = ExtensionLength(packet + at, dataEnd - at);
            if (length == 0)
                return std::nullopt;
            header.extra.assign(packet + at, packet + at + length);
        }
        at = dataEnd; // the rest is stuffing
    } else {
        header.mpeg2 = false;
        std::size_t stuffing = 0;
        // At most 16 stuffing bytes of 0xff are skipped.
        while (at < size && packet[at] == 0xff && stuffing++ < 16)
            ++at;
        // An MPEG-1 STD buffer field starts with the bits 01 and is kept as `extra`.
        if (at + 2 <= size && (packet[at] >> 6) == 1) {
            header.extra.assign(packet + at, packet + at + 2);
            at += 2;
        }
        if (at >= size)
            return std::nullopt;
        // A nibble of 0010 means a PTS alone; 0x0f means no timestamp; anything else, such as PTS
        // with DTS, is refused.
        if ((packet[at] >> 4) == 2) {
            if (at + 5 > size)
                return std::nullopt;
            header.pts = ReadTimestamp(packet + at);
            at += 5;
        } else if (packet[at] == 0x0f) {
            at += 1;
        } else {
            return std::nullopt;
        }
    }
    if (at + 4 > size)
        return std::nullopt;
    header.substream = packet[at];
    // The substream byte is followed by 3 bytes (the frame count and the first-frame pointer),
    // which PrivatePacket rewrites.
    header.payloadOffset = at + 4;
    return header;
}

std::size_t PrivatePacketOverhead(const PrivatePacketHeader& header, bool withPts) {
    // MPEG-1 without a PTS still needs its 0x0f byte. For example, MPEG-2 with a PTS and no
    // extension takes 6+3+5+4 = 18 bytes.
    const std::size_t timestamp = withPts ? 5 : (header.mpeg2 ? 0 : 1);
    return 6 + (header.mpeg2 ? 3 : 0) + header.extra.size() + timestamp + 4;
}

std::vector<std::uint8_t> PrivatePacket(const PrivatePacketHeader& header, std::uint8_t frames,
                                        std::uint16_t firstFramePointer,
                                        const std::uint8_t* payload, std::size_t payloadSize,
                                        std::size_t size) {
    const bool withPts = header.pts.has_value();
    const std::size_t shortfall = size - PrivatePacketOverhead(header, withPts) - payloadSize;
    // A padding packet needs its own 6-byte header, so a shortfall under 6 becomes stuffing. For
    // example, with size 2048, overhead 18 and payload 2027, 3 stuffing bytes are added; with
    // payload 2000, a 30-byte padding packet follows.
    const std::size_t stuffing = shortfall < 6 ? shortfall : 0;
    const std::size_t padding = shortfall < 6 ? 0 : shortfall;
    const std::size_t packetSize = size - padding;

    std::vector<std::uint8_t> out{
        0, 0, 1, 0xbd, std::uint8_t((packetSize - 6) >> 8), std::uint8_t(packetSize - 6)};
    if (header.mpeg2) {
        // The header-data length includes the stuffing, so readers skip it.
        const std::size_t headerLength = (withPts ? 5 : 0) + header.extra.size() + stuffing;
        out.push_back(header.mpeg2Flags);
        // Only the PTS and extension flags are set; every other flag is left clear.
        out.push_back(std::uint8_t((withPts ? 0x80 : 0) | (header.extra.empty() ? 0 : 0x01)));
        out.push_back(std::uint8_t(headerLength));
        if (withPts)
            WriteTimestamp(2, *header.pts, &out);
        out.insert(out.end(), header.extra.begin(), header.extra.end());
        out.insert(out.end(), stuffing, 0xff);
    } else {
        out.insert(out.end(), stuffing, 0xff);
        out.insert(out.end(), header.extra.begin(), header.extra.end());
        if (withPts)
            WriteTimestamp(2, *header.pts, &out);
        else
            out.push_back(0x0f);
    }
    out.push_back(header.substream);
    out.push_back(frames);
    out.push_back(std::uint8_t(firstFramePointer >> 8));
    out.push_back(std::uint8_t(firstFramePointer));
    out.insert(out.end(), payload, payload + payloadSize);
    if (padding > 0) {
        // Stream id 0xbe is the padding stream; its length counts the fill bytes after its 6-byte
        // header.
        out.insert(out.end(),
                   {0, 0, 1, 0xbe, std::uint8_t((padding - 6) >> 8), std::uint8_t(padding - 6)});
        out.insert(out.end(), padding - 6, 0xff);
    }
    return out;
}

} // namespace encoder
