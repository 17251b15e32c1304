#include "resources/TargaFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The image types, without the run-length bit, which is 8.
enum ImageKind : unsigned { colourMapped = 1, trueColour = 2, grey = 3 };
constexpr unsigned runLengthBit = 8;

// A run-length packet's header byte: the top bit marks a run of one value, the rest is the count
// less one, so a packet holds at most 128 pixels.
constexpr unsigned runBit = 0x80;
constexpr unsigned long long mostPixelsInPacket = 128;

// The descriptor's low four bits give the alpha bits of a pixel; bits 4 and 5 its row and column
// order, which a rewrite keeps.
constexpr unsigned alphaBitsMask = 0x0f;
constexpr unsigned pixelOrderMask = 0x30;

constexpr unsigned largestEightBitIndex = 255;

// The header as it lies at the start of the file: little-endian, as this machine is (the image
// library's pixel layout assumes so too).
#pragma pack(push, 1)
struct TargaHeader {
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t colourMapFirst;
    uint16_t colourMapLength;
    uint8_t colourMapEntryBits;
    uint16_t origin[2];
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor;

    unsigned kind() const { return imageType & ~runLengthBit; }
    bool runLength() const { return (imageType & runLengthBit) != 0; }
    size_t pixelBytes() const { return (pixelBits + 7u) / 8; }
    size_t colourMapBytes() const
    {
        return colourMapType == 1 ? size_t(colourMapLength) * ((colourMapEntryBits + 7u) / 8) : 0;
    }
    size_t colourMapStart() const { return sizeof(TargaHeader) + idLength; }
    size_t pixelStart() const { return colourMapStart() + colourMapBytes(); }
    unsigned long long pixels() const { return static_cast<unsigned long long>(width) * height; }
};
#pragma pack(pop)
static_assert(sizeof(TargaHeader) == 18, "a TGA header is 18 bytes");

unsigned byteAt(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// A header of an image type this file knows (colour-mapped, true colour or grey, plain or
// run-length) with pixels; nothing otherwise, and such a file goes to the library as it is.
std::optional<TargaHeader> readHeader(const std::string& bytes)
{
    if (bytes.size() < sizeof(TargaHeader))
        return std::nullopt;
    TargaHeader header{};
    std::memcpy(&header, bytes.data(), sizeof(header));
    const unsigned kind = header.kind();
    const bool knownType =
        (header.imageType & ~(runLengthBit | 3u)) == 0 && (kind == colourMapped || kind == trueColour || kind == grey);
    if (!knownType || header.colourMapType > 1 || header.pixels() == 0 || header.pixelBits == 0 ||
        header.pixelBits > 32 || (kind == colourMapped && header.colourMapType != 1))
        return std::nullopt;
    return header;
}

// The pixels in file order, as far as the file holds them, each `pixelBytes` long and run-length
// packets unpacked, into `pixels` when it is given; returns how many the file holds.
unsigned long long readPixels(const std::string& bytes, const TargaHeader& header, std::string* pixels)
{
    const size_t pixelBytes = header.pixelBytes();
    const unsigned long long wanted = header.pixels();
    size_t at = header.pixelStart();
    if (at >= bytes.size())
        return 0;
    if (!header.runLength()) {
        const unsigned long long held = std::min<unsigned long long>(wanted, (bytes.size() - at) / pixelBytes);
        if (pixels)
            pixels->append(bytes, at, held * pixelBytes);
        return held;
    }
    unsigned long long held = 0;
    while (held < wanted && at < bytes.size()) {
        const unsigned packet = byteAt(bytes, at++);
        const unsigned long long inPacket = (packet & ~runBit) + 1;
        const unsigned long long counted = std::min(inPacket, wanted - held);
        if (packet & runBit) {
            if (bytes.size() - at < pixelBytes)
                break;
            if (pixels)
                for (unsigned long long i = 0; i < counted; ++i)
                    pixels->append(bytes, at, pixelBytes);
            at += pixelBytes;
            held += counted;
            continue;
        }
        const unsigned long long whole = std::min<unsigned long long>(counted, (bytes.size() - at) / pixelBytes);
        if (pixels)
            pixels->append(bytes, at, whole * pixelBytes);
        held += whole;
        if (whole < counted || bytes.size() - at < inPacket * pixelBytes)
            break;
        at += inPacket * pixelBytes;
    }
    return held;
}

// Grey and alpha, a byte each, as 32-bit B, G, R, A pixels; opaque where the header gives the
// pixels no alpha bits.
std::string greyWithAlphaAsColour(const std::string& pixels, bool withAlpha)
{
    std::string colour;
    colour.reserve(pixels.size() * 2);
    for (size_t at = 0; at + 1 < pixels.size(); at += 2) {
        colour.append(3, pixels[at]);
        colour += withAlpha ? pixels[at + 1] : '\xff';
    }
    return colour;
}

// The colour map as the library reads it right: entries from index 0 on (the library places a
// map that starts past 0 wrongly), 15-bit entries marked 16-bit (the library reads the 16-bit
// ones right and takes nothing from their top bit, and makes greys of the 15-bit ones).
std::string rewrittenColourMap(const std::string& bytes, TargaHeader& header)
{
    const size_t entryBytes = (header.colourMapEntryBits + 7) / 8;
    std::string map = bytes.substr(std::min(bytes.size(), header.colourMapStart()), header.colourMapBytes());
    map.resize(header.colourMapBytes(), '\0');
    if (header.kind() != colourMapped || header.pixelBits != 8)
        return map;
    map.insert(0, header.colourMapFirst * entryBytes, '\0');
    const unsigned entries =
        std::min<unsigned>(header.colourMapFirst + header.colourMapLength, largestEightBitIndex + 1);
    map.resize(entries * entryBytes, '\0');
    header.colourMapFirst = 0;
    header.colourMapLength = static_cast<uint16_t>(entries);
    if (header.colourMapEntryBits == 15)
        header.colourMapEntryBits = 16;
    return map;
}

// A whole uncompressed file of the header, its identification field, the colour map and pixels.
std::string uncompressedFile(const std::string& bytes, TargaHeader header, const std::string& colourMap,
                             const std::string& pixels)
{
    header.imageType = static_cast<uint8_t>(header.kind());
    std::string file = bytes.substr(0, std::min(bytes.size(), header.colourMapStart()));
    file.resize(header.colourMapStart(), '\0');
    std::memcpy(file.data(), &header, sizeof(header));
    return file + colourMap + pixels;
}

std::string dimensions(const TargaHeader& header)
{
    return std::to_string(header.width) + " x " + std::to_string(header.height);
}

} // namespace

TargaForDecoding prepareTargaForDecoding(std::string fileBytes, bool strictHeader, unsigned largestSide)
{
    TargaForDecoding result;
    std::optional<TargaHeader> read = readHeader(fileBytes);
    if (read && (read->width > largestSide || read->height > largestSide))
        read.reset();
    const bool mapNeedsRewrite = read && read->kind() == colourMapped && read->pixelBits == 8 &&
                                 (read->colourMapEntryBits == 15 || read->colourMapFirst != 0);
    if (!read || (strictHeader && !mapNeedsRewrite)) {
        if (!strictHeader)
            result.bytes = std::move(fileBytes);
        return result;
    }
    TargaHeader header = *read;
    const size_t pixelBytes = header.pixelBytes();
    const size_t available = fileBytes.size() > header.pixelStart() ? fileBytes.size() - header.pixelStart() : 0;
    // Even at the best run-length compression the format allows, every 1 + pixelBytes bytes
    // hold 128 pixels.
    const unsigned long long mostHeld =
        header.runLength() ? (available + pixelBytes) / (1 + pixelBytes) * mostPixelsInPacket : available / pixelBytes;
    if (header.pixels() > mostHeld + mostMissingPixels) {
        result.refusal = "its header claims " + dimensions(header) + " pixels; the file can hold at most " +
                         std::to_string(mostHeld) + " of them";
        result.bytes = std::move(fileBytes);
        return result;
    }

    const unsigned long long held = readPixels(fileBytes, header, nullptr);
    const bool greyWithAlpha = header.kind() == grey && header.pixelBits == 16;
    if (held < header.pixels())
        result.damage =
            "the file holds " + std::to_string(held) + " of its " + dimensions(header) + " pixels; the rest are zeros";
    if (held == header.pixels() && !greyWithAlpha && !mapNeedsRewrite) {
        result.bytes = std::move(fileBytes);
        return result;
    }

    std::string pixels;
    pixels.reserve(header.pixels() * pixelBytes);
    readPixels(fileBytes, header, &pixels);
    pixels.resize(header.pixels() * pixelBytes, '\0');
    const std::string colourMap = rewrittenColourMap(fileBytes, header);
    if (greyWithAlpha) {
        pixels = greyWithAlphaAsColour(pixels, (header.descriptor & alphaBitsMask) != 0);
        header.imageType = trueColour;
        header.pixelBits = 32;
        header.descriptor = static_cast<uint8_t>((header.descriptor & pixelOrderMask) | 8);
    }
    result.bytes = uncompressedFile(fileBytes, header, colourMap, pixels);
    return result;
}
