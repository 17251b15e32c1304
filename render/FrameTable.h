#pragma once

#include "core/FramePass.h"

#include <GL/glew.h>

#include <optional>
#include <string>
#include <vector>

// The frame as a table: one row per pass, in the frame's order, saying what the pass draws
// with, what it reads, what it writes and how it clears. composeFrame runs the passes; the
// table describes them. The draw checks hold each pass's draws to its row, the panel's frame
// map shows each row with the images it writes, and docs/architecture.md's pass table is made
// from it.

// How an image's values read, which chooses how the frame map shows it at first.
enum class ImageKind {
    Colour, // linear colour: shown sRGB-encoded, as the window would show it
    Data,   // numbers (moments, positions, occlusion): shown as they are
    Depth,  // a depth buffer of the camera's projection: shown linearised
    Window, // the window as the pass left it (its resolve)
};

// An image a pass writes.
struct FrameImage {
    const char* name;    // as the frame map labels it
    GLuint (*texture)(); // its texture now (0 for the window, or while its owner is not there)
    ImageKind kind;
    // The channel shown at first: 0 to 3 for red to alpha alone, 4 for the colour.
    int firstChannel;
    // When set, the image is looked at the end of this step of the pass, before a later step
    // overwrites it; else at the end of the pass.
    std::optional<PassStep> step;
};

struct FramePassRow {
    FramePass pass;
    const char* code;                     // the pass's name in the code: `FramePass::...` and when it runs
    const char* program;                  // the programs it draws with
    const char* reads;                    // the images, units and buffers it reads
    const char* target;                   // the framebuffers it writes, with the images' sizes and formats
    const char* clear;                    // what it clears, to what
    const char* glState;                  // the GL state it sets while it runs and puts back
    std::vector<GLuint (*)()> readImages; // the frame's images it samples
    std::vector<FrameImage> images;       // what it writes
};

const std::vector<FramePassRow>& frameTable();
const FramePassRow& frameTableRow(FramePass pass);

// The table in Markdown, as docs/architecture.md holds it.
std::string frameTableMarkdown(const std::vector<FramePassRow>& table);

// Holds every draw inside a pass to that pass's row of the table given (the frame's own, or a
// changed copy).
void checkPassesAgainst(const std::vector<FramePassRow>& table);
