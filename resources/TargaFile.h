#pragma once

#include <string>

// A TGA file made ready for the image library's decoder, which gets some files wrong: it reads a
// cut-off file's missing pixels from uninitialised memory (and takes tens of seconds over a
// forged run-length header), cannot decode grey with alpha, and turns colour maps of 15-bit
// entries or starting past index 0 into greys.
struct TargaForDecoding {
    // Why the file is refused; empty when it can be decoded.
    std::string refusal;
    // What a damaged file lacks; empty for a whole one.
    std::string damage;
    // The file to decode: its own bytes, or a whole file rewritten to mean the same.
    std::string bytes;
};

// The most pixels a damaged image file may lack and still be decoded, the lacking ones filled:
// a 1024 x 1024 image's worth. Decoding them costs little; a header claiming more than the file
// can hold by more than this is refused before any decoding.
constexpr unsigned long long mostMissingPixels = 1ull << 20;

// Checks and, where needed, rewrites the bytes of a file that the image library takes for a TGA.
// With `strictHeader` (a file the library did not recognise) it only accepts a colour-mapped
// header that it rewrites, and otherwise gives the bytes back empty. An image with a side longer
// than `largestSide` is given back as it is, for the caller to refuse by its size.
TargaForDecoding prepareTargaForDecoding(std::string fileBytes, bool strictHeader, unsigned largestSide);
