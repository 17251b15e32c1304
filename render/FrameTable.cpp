/*
 * Describes the frame as data: one row per pass, with text for readers and function pointers that
 * fetch the textures the pass samples and writes. The table is built once, on first use, and holds
 * getters rather than texture names, so a texture made again later is still found. A row is looked
 * up by its pass's enum value, which ties the order of the rows to that of FramePass. The same
 * rows are turned into Markdown and into the function from which the draw checks learn what each
 * pass may read and write.
 */
#include "render/FrameTable.h"

#include "core/DrawChecks.h"
#include "core/SceneObjects.h"
#include "effects/LightbeamsEffect.h"
#include "effects/SSAOEffect.h"
#include "effects/WaterEffect.h"
#include "render/ShadowMapping.h"

#include <algorithm>

namespace {

// One past the last single channel: 0 to 3 pick red to alpha, so 4 is free to mean the whole
// colour.
constexpr int allChannels = 4;

// A function rather than a stored value: the rows are built once, while the global may get another
// texture name afterwards.
GLuint shadowMoments()
{
    return shadowTexture;
}
// The halfway image of the two-step blur. The ShadowBlur row fills it from the moments and then
// reads it back into them, so both textures stand among that row's reads and its writes.
GLuint shadowHalfBlurred()
{
    return shadowBlurTexture;
}

// A texture of an effect, while the effect is there.
template <typename Effect, Effect** effect, GLuint Effect::*texture>
GLuint textureOf()
{
    // The template argument is the address of the global effect pointer, so the pointer is read at
    // each call. An effect created, replaced or deleted after the table was built is therefore
    // seen, and a null pointer gives 0, which is no texture in GL.
    return *effect ? (*effect)->*texture : 0;
}
// Each name below is one instantiation of the template. As the effect and its member are template
// arguments, not captured values, every one is a plain function without parameters and fits the
// getter fields of the rows.
constexpr auto occlusionSceneColour = textureOf<SSAOEffect, &ssaoEffect, &SSAOEffect::screenColorTexture>;
constexpr auto occlusionPositions = textureOf<SSAOEffect, &ssaoEffect, &SSAOEffect::viewPositionTexture>;
// Appears twice among the images AmbientOcclusion writes, because the blur ends in the texture it
// started from. The first entry is tied to the RawOcclusion step and the second to the end of the
// pass; without the step both would show the blurred result.
constexpr auto occlusionResult = textureOf<SSAOEffect, &ssaoEffect, &SSAOEffect::ssaoResultTexture>;
constexpr auto occlusionHalfBlurred = textureOf<SSAOEffect, &ssaoEffect, &SSAOEffect::ssaoBlurTexture>;
constexpr auto waterReflection = textureOf<WaterEffect, &waterEffect, &WaterEffect::reflectionColorTexture>;
constexpr auto waterRefraction = textureOf<WaterEffect, &waterEffect, &WaterEffect::refractionColorTexture>;
constexpr auto waterRefractionDepth = textureOf<WaterEffect, &waterEffect, &WaterEffect::refractionDepthTexture>;
constexpr auto beamOcclusion = textureOf<LightbeamsEffect, &lightbeamsEffect, &LightbeamsEffect::occlusionTexture>;
constexpr auto beamImage = textureOf<LightbeamsEffect, &lightbeamsEffect, &LightbeamsEffect::beamTexture>;

// Gives the window's entry a getter that can be called like the others, so code that calls a
// getter needs no test for a null function pointer.
GLuint noTexture()
{
    return 0;
}

// Shared by the rows that draw into the window. Code that collects textures has to tell it by its
// kind: its getter gives 0, the same value as that of an absent effect.
const FrameImage window = {"window", noTexture, ImageKind::Window, allChannels, std::nullopt};

// The text fields point at string literals, which live as long as the program, so a copied or
// changed table may share them freely.
std::vector<FramePassRow> makeFrameTable()
{
    // The rows must stand in the order of the FramePass values, without gaps, because
    // frameTableRow uses the value as an index. A new pass needs its row at the matching place, or
    // the lookups after it return a neighbour's row.
    return {
        {FramePass::ShadowMap,
         "`ShadowMap` (shadows on)",
         "`shadowDepthShader`",
         "the models",
         "`shadowFramebuffer`: `shadowTexture` (RGBA32F: depth, depth squared) + `shadowDepthRenderbuffer` "
         "(DEPTH24), `shadowMapSize` square",
         "(1, 1, 0, 1), \"nothing in the way\"; the clear colour found is put back",
         "its viewport, then its target; the scissor around the texels the frame's receivers can reach",
         {},
         {{"moments (PCF: depth in red)", shadowMoments, ImageKind::Data, 0, std::nullopt}}},
        {FramePass::ShadowBlur,
         "`ShadowBlur` (variance mode)",
         "`shadowBlurShader`",
         "`shadowTexture`, then `shadowBlurTexture` (unit `singleImage`)",
         "`shadowBlurFramebuffer`: `shadowBlurTexture` (RGBA32F), then `shadowFramebuffer`: `shadowTexture`",
         "none",
         "depth test off, on again at the end; the shadow pass's scissor",
         {shadowMoments, shadowHalfBlurred},
         {{"moments blurred across", shadowHalfBlurred, ImageKind::Data, 0, std::nullopt},
          {"moments blurred", shadowMoments, ImageKind::Data, 0, std::nullopt}}},
        {FramePass::AmbientOcclusion,
         "`AmbientOcclusion` (F1)",
         "`sceneShader`, `ssaoShader`, `ssaoBlurShader`",
         "the models; `viewPositionTexture` (`singleImage`, blur: `occlusionBlurPositions`), kernel buffer (binding "
         "`occlusionKernel`); the pre-pass finds `shadowTexture` on `shadowMap` and draws with shadows off",
         "`screenDataFramebuffer`: `screenColorTexture` (RGB8), `viewPositionTexture` (RGB16F); `ssaoFramebuffer`: "
         "`ssaoResultTexture` (red), blurred through `ssaoBlurTexture` (red); the window's size",
         "the sun's colour (the pre-pass), the colour in effect (the occlusion image)",
         "both draw buffers of the pre-pass; depth test off around each full-screen quad",
         {shadowMoments, occlusionPositions, occlusionResult, occlusionHalfBlurred},
         {{"scene colour", occlusionSceneColour, ImageKind::Colour, allChannels, std::nullopt},
          {"view positions", occlusionPositions, ImageKind::Data, allChannels, std::nullopt},
          {"raw occlusion", occlusionResult, ImageKind::Data, 0, PassStep::RawOcclusion},
          {"occlusion blurred across", occlusionHalfBlurred, ImageKind::Data, 0, std::nullopt},
          {"occlusion blurred", occlusionResult, ImageKind::Data, 0, std::nullopt}}},
        {FramePass::WaterReflection,
         "`WaterReflection`",
         "`sceneShader` (mirrored, clipped), sky",
         "the models, `shadowTexture`; `ssaoResultTexture` stays bound on `ambientOcclusion` (occlusion off here)",
         "`reflectionFramebuffer`: `reflectionColorTexture` (RGB8) + depth renderbuffer, its scale of the start-up "
         "size",
         "the sun's colour",
         "clip plane and mirror; front faces clockwise for the mirrored models",
         {shadowMoments, occlusionResult},
         {{"reflection", waterReflection, ImageKind::Colour, allChannels, std::nullopt}}},
        {FramePass::WaterRefraction,
         "`WaterRefraction`",
         "`sceneShader` (clipped), sky",
         "the models, `shadowTexture`; `ssaoResultTexture` stays bound on `ambientOcclusion` (occlusion off here)",
         "`refractionFramebuffer`: `refractionColorTexture` (RGB8) + `refractionDepthTexture` (DEPTH32), its scale "
         "of the start-up size",
         "the sun's colour",
         "clip plane",
         {shadowMoments, occlusionResult},
         {{"refraction", waterRefraction, ImageKind::Colour, allChannels, std::nullopt},
          {"refraction depth", waterRefractionDepth, ImageKind::Depth, allChannels, std::nullopt}}},
        {FramePass::BeamOcclusion,
         "`BeamOcclusion` (beams cast, or F8)",
         "`flatColorShader`",
         "the models, the sun sphere",
         "`occlusionFramebuffer`: `occlusionTexture` (RGB8) + depth renderbuffer, the start-up size",
         "the sun's colour",
         "\"color\" black for the models, white for the sun",
         {},
         {{"beam occlusion", beamOcclusion, ImageKind::Colour, allChannels, std::nullopt}}},
        {FramePass::Sky,
         "`Sky` (F7)",
         "skybox program",
         "the cube map (`singleImage`)",
         "window",
         "none (the window is cleared to the sun's colour before it)",
         "depth writes off; from above the water, the scissor over the rows the sea leaves open",
         {},
         {window}},
        {FramePass::MainPass,
         "`MainPass`",
         "`sceneShader`, `flatColorShader`",
         "the models, `shadowTexture` (`shadowMap`), `ssaoResultTexture` (`ambientOcclusion`), scene uniform buffer",
         "window",
         "none",
         "scene modes as the user set them; the water's clip plane",
         {shadowMoments, occlusionResult},
         {window}},
        {FramePass::WaterSurface,
         "`WaterSurface`",
         "`waterShader`",
         "`reflectionColorTexture`, `refractionColorTexture`, DuDv map, `refractionDepthTexture` (the four `water…` "
         "units)",
         "window",
         "none",
         "units 0–3",
         {waterReflection, waterRefraction, waterRefractionDepth},
         {window}},
        {FramePass::Smoke,
         "`Smoke`",
         "particle program",
         "smoke sprite (`singleImage`), the sun's colours from the `LightValues` block",
         "window (depth tested, not written)",
         "none",
         "blending on, depth writes off",
         {},
         {window}},
        {FramePass::BeamComposite,
         "`BeamComposite`",
         "`lightbeamsShader`, `upsampleShader`",
         "`occlusionTexture`, then `beamTexture` (`singleImage`)",
         "`beamFramebuffer`: `beamTexture` (RGBA16F), the beam scale of the occlusion image's size; then the window "
         "(screen blend: adds what the frame still lacks of white)",
         "none: the blur's quad writes every texel",
         "its viewport for the blur; blending on for the window",
         {beamOcclusion, beamImage},
         {{"beam image", beamImage, ImageKind::Colour, allChannels, std::nullopt}, window}},
        {FramePass::ShadowDebug,
         "`ShadowDebug` (F11)",
         "`shadowDebugShader`",
         "`shadowTexture` (`singleImage`)",
         "window",
         "none",
         "depth test off",
         {shadowMoments},
         {window}},
        {FramePass::Overlay,
         "`Overlay` (F2)",
         "text program",
         "glyph textures (`singleImage`); every line's shadow first (`shadowSpread` above 0, quads widened), then the "
         "lines' ink",
         "window",
         "none",
         "depth test off; blending on",
         {},
         {window}},
    };
}

// Calls the getters now and keeps their order. The result has one entry per getter, so an absent
// effect leaves a 0 in the list rather than shortening it.
std::vector<GLuint> texturesOf(const std::vector<GLuint (*)()>& getters)
{
    std::vector<GLuint> textures;
    textures.reserve(getters.size());
    for (GLuint (*texture)() : getters)
        textures.push_back(texture());
    return textures;
}

} // namespace

const std::vector<FramePassRow>& frameTable()
{
    // Initialised on the first call and kept until the program ends, so references to the table or
    // its rows may be held. The language makes this first initialisation safe between threads.
    static const std::vector<FramePassRow> table = makeFrameTable();
    return table;
}

// The pass must be one that has a row, as the index is not checked against the table's size.
const FramePassRow& frameTableRow(FramePass pass)
{
    return frameTable()[static_cast<size_t>(pass)];
}

// Only the six text columns are written; the getters and images are left out. A cell's text goes
// in as it stands, so a vertical bar or line break inside it would split the Markdown row. An
// empty table gives just the two heading lines.
std::string frameTableMarkdown(const std::vector<FramePassRow>& table)
{
    std::string text = "| pass | program | reads | writes | clear | sets, and puts back |\n"
                       "|---|---|---|---|---|---|\n";
    // The first literal is made a std::string so that the additions after it join text; two plain
    // character pointers cannot be added.
    for (const FramePassRow& row : table)
        text += std::string("| ") + row.code + " | " + row.program + " | " + row.reads + " | " + row.target + " | " +
                row.clear + " | " + row.glState + " |\n";
    return text;
}

// Stores a function that works out a pass's images whenever it is asked, replacing the one stored
// before. Nothing is checked here.
void checkPassesAgainst(const std::vector<FramePassRow>& table)
{
    // The table is captured by copy, so the caller's may be changed or destroyed afterwards
    // without effect. The getters still run at each call, so the texture names are current ones.
    passImagesOf = [table](FramePass pass) {
        PassImages images;
        // Goes through the whole table even after the pass's own row is found, since frameImages
        // gathers the textures of every row. With the frame's own table that makes 13 entries for
        // 11 different images: the shadow moments and the occlusion result are each written in two
        // entries.
        for (const FramePassRow& row : table) {
            for (const FrameImage& image : row.images) {
                // The window has no texture name; its 0 would otherwise be listed as a frame
                // image.
                if (image.kind == ImageKind::Window)
                    continue;
                const GLuint texture = image.texture();
                images.frameImages.push_back(texture);
                // For ShadowBlur this gives two writes, the half-blurred image and then the
                // moments, while the other rows add to frameImages alone.
                if (row.pass == pass)
                    images.writes.push_back(texture);
            }
            // This test has to come after the loop over the images: placed before it, the other
            // rows would never reach frameImages.
            if (row.pass != pass)
                continue;
            // A pass may write both the window and a texture of its own. BeamComposite does: its
            // beam image goes to the writes, and its window entry sets this flag.
            images.window = std::any_of(row.images.begin(), row.images.end(),
                                        [](const FrameImage& image) { return image.kind == ImageKind::Window; });
            // Assigned, not appended: if a changed table held two rows for one pass, the reads and
            // the window flag would come from the last one, while the writes of both would add up.
            images.reads = texturesOf(row.readImages);
        }
        // A pass without a row comes back with no reads or writes added, but with frameImages
        // still filled.
        return images;
    };
}
