/*
 * Reads the GL state back just before a draw and reports what breaks the rules for it.
 * checkBeforeDraw gathers the attached textures and the sampled ones, then holds them against each
 * other, against the textures required of the program and, inside a pass, against the images that
 * pass may touch. The requirements live in one list that requireSampledTexture and
 * dropRequiredTexture change between draws. Each fault goes to drawCheckFailed, and the reading
 * leaves the active texture unit as it found it.
 */
#include "core/DrawChecks.h"

#include "core/Bindings.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#ifdef NDEBUG
bool drawChecksEnabled = false;
#else
bool drawChecksEnabled = true;
#endif

// A replacement may return, and the checks then go on, so one draw can report several faults.
std::function<void(const std::string& fault)> drawCheckFailed = [](const std::string& fault) {
    std::cerr << "ERROR: draw check failed: " << fault << std::endl;
    std::abort();
};

// While this is empty, draws are not held to their pass; the other checks still run.
std::function<PassImages(FramePass pass)> passImagesOf;

namespace {

// The binding a sampler type reads on its unit; 0 for types the program does not use.
GLenum bindingQueryFor(GLenum samplerType)
{
    switch (samplerType) {
    // A shadow sampler differs only in how it compares depths; its texture sits on the same 2D
    // binding.
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        return GL_TEXTURE_BINDING_2D;
    case GL_SAMPLER_CUBE:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_SAMPLER_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
    case GL_SAMPLER_3D:
        return GL_TEXTURE_BINDING_3D;
    default:
        return 0;
    }
}

// One rule: whenever this program draws, this sampler reads this texture. The list holds at most
// one per program and sampler, since requireSampledTexture drops the old one first.
struct RequiredTexture {
    GLuint program;
    std::string samplerName;
    GLuint texture;
};
std::vector<RequiredTexture> requiredTextures;

// The pointer leads into the list, so it holds only until a requirement is added or dropped.
const RequiredTexture* requirementOf(GLuint program, const std::string& samplerName)
{
    for (const RequiredTexture& required : requiredTextures)
        if (required.program == program && required.samplerName == samplerName)
            return &required;
    return nullptr;
}

// Lets checkBeforeDraw skip programs without rules before it reads any sampler back.
bool hasRequirements(GLuint program)
{
    return std::any_of(requiredTextures.begin(), requiredTextures.end(),
                       [program](const RequiredTexture& required) { return required.program == program; });
}

// The result is 0 when no program is in use.
GLuint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

// GL answers a binding query for the active unit only, so the unit is switched for the question
// and then put back; otherwise the caller's next texture bind would land on the wrong unit.
GLuint textureBoundOn(GLint unit, GLenum bindingQuery)
{
    GLint activeUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(textureUnitEnum(unit));
    GLint texture = 0;
    glGetIntegerv(bindingQuery, &texture);
    glActiveTexture(static_cast<GLenum>(activeUnit));
    return static_cast<GLuint>(texture);
}

bool holds(const std::vector<GLuint>& textures, GLuint texture)
{
    return std::find(textures.begin(), textures.end(), texture) != textures.end();
}

// The start of a pass fault's text, such as: pass "sky" followed by a space.
std::string inPass(FramePass pass)
{
    return std::string("pass \"") + framePassName(pass) + "\" ";
}

// The draw against the row of the pass it runs in.
void checkAgainstPass(FramePass pass, const std::vector<GLuint>& targets, const std::vector<SampledTexture>& sampled)
{
    const PassImages images = passImagesOf(pass);
    // An empty target list counts as drawing into the window.
    if (targets.empty() && !images.window)
        drawCheckFailed(inPass(pass) + "draws into the window, which its row does not write");
    for (GLuint target : targets)
        if (!holds(images.writes, target))
            drawCheckFailed(inPass(pass) + "draws into texture " + std::to_string(target) +
                            ", which its row does not write");
    // Only images that some pass of the frame writes are held to the row. A texture outside
    // frameImages, such as one loaded from a file, may be sampled in any pass, and a unit with
    // nothing bound is passed over.
    for (const SampledTexture& read : sampled)
        if (read.texture != 0 && holds(images.frameImages, read.texture) && !holds(images.reads, read.texture))
            drawCheckFailed(inPass(pass) + "samples texture " + std::to_string(read.texture) + " with \"" +
                            read.samplerName + "\", which its row does not read");
}

} // namespace

std::vector<SampledTexture> sampledTextures()
{
    std::vector<SampledTexture> sampled;
    const GLuint handle = currentProgram();
    // Without a program there are no uniforms to ask about, and the result is empty.
    if (handle == 0)
        return sampled;
    GLint uniformCount = 0;
    glGetProgramiv(handle, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint index = 0; index < uniformCount; ++index) {
        char name[256];
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(handle, static_cast<GLuint>(index), sizeof name, nullptr, &arraySize, &type, name);
        const GLenum bindingQuery = bindingQueryFor(type);
        // Uniforms that are not samplers, such as matrices and numbers, drop out here, as do
        // sampler types not listed above.
        if (bindingQuery == 0)
            continue;
        // An array reports its name as "name[0]"; each element has its own unit.
        std::string baseName = name;
        if (baseName.size() > 3 && baseName.compare(baseName.size() - 3, 3, "[0]") == 0)
            baseName.resize(baseName.size() - 3);
        // GL lists an array as one uniform, so its elements are asked for one by one: "maps[0]"
        // with size 3 gives entries for maps[0], maps[1] and maps[2], each with its own unit and
        // texture. A size of 1 keeps the plain name.
        for (GLint element = 0; element < arraySize; ++element) {
            SampledTexture entry;
            entry.samplerName = arraySize > 1 ? baseName + "[" + std::to_string(element) + "]" : baseName;
            glGetUniformiv(handle, glGetUniformLocation(handle, entry.samplerName.c_str()), &entry.unit);
            entry.target = type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            entry.texture = textureBoundOn(entry.unit, bindingQuery);
            sampled.push_back(entry);
        }
    }
    return sampled;
}

std::vector<GLuint> drawTargetTextures()
{
    std::vector<GLuint> textures;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0)
        return textures;
    GLint colorAttachmentCount = 0;
    // The number of colour attachments depends on the driver, so each one it offers is asked
    // about, after depth and stencil.
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colorAttachmentCount);
    std::vector<GLenum> attachments = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (GLint i = 0; i < colorAttachmentCount; ++i)
        attachments.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
    for (GLenum attachment : attachments) {
        GLint objectType = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &objectType);
        // Renderbuffers and empty attachment points are left out: no sampler can read them, so
        // they cannot form a feedback loop.
        if (objectType != GL_TEXTURE)
            continue;
        GLint texture = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &texture);
        // A texture holding both depth and stencil can be listed twice, which does no harm because
        // the list is only searched.
        textures.push_back(static_cast<GLuint>(texture));
    }
    return textures;
}

void requireSampledTexture(GLuint program, const std::string& samplerName, GLuint texture)
{
    // Dropping first makes a repeated call replace the texture, so requirementOf cannot find an
    // outdated rule ahead of the new one.
    dropRequiredTexture(program, samplerName);
    requiredTextures.push_back(RequiredTexture{program, samplerName, texture});
}

void dropRequiredTexture(GLuint program, const std::string& samplerName)
{
    // Dropping a rule that is not there changes nothing, which is what requireSampledTexture
    // relies on for a sampler's first rule.
    requiredTextures.erase(std::remove_if(requiredTextures.begin(), requiredTextures.end(),
                                          [&](const RequiredTexture& required) {
                                              return required.program == program && required.samplerName == samplerName;
                                          }),
                           requiredTextures.end());
}

// Must run after the program, framebuffer and textures of the draw are bound, as it judges the
// state it finds at that moment.
void checkBeforeDraw()
{
    if (!drawChecksEnabled)
        return;
    const std::vector<GLuint> targets = drawTargetTextures();
    const GLuint program = currentProgram();
    // Needs both the table of images and an open pass; between passes runningFramePass is null.
    const bool againstPass = passImagesOf && runningFramePass;
    // Reading the samplers back is the costly part; most draws outside the passes need no check.
    if (targets.empty() && !hasRequirements(program) && !againstPass)
        return;
    // Read once and used by both the pass check and the loop below.
    const std::vector<SampledTexture> sampledNow = sampledTextures();
    if (againstPass)
        checkAgainstPass(*runningFramePass, targets, sampledNow);
    for (const SampledTexture& sampled : sampledNow) {
        // Being bound is enough for a fault: if texture 5 is attached as depth and also sits on a
        // sampler's unit, the draw is reported. Texture 0 means nothing is bound and is passed
        // over.
        if (sampled.texture != 0 && std::find(targets.begin(), targets.end(), sampled.texture) != targets.end())
            drawCheckFailed("sampler \"" + sampled.samplerName + "\" on unit " + std::to_string(sampled.unit) +
                            " reads texture " + std::to_string(sampled.texture) +
                            ", which is attached to the framebuffer being drawn into");
        // Here an empty unit does count: with texture 7 required and nothing bound, 0 differs from
        // 7 and is reported.
        const RequiredTexture* required = requirementOf(program, sampled.samplerName);
        if (required && sampled.texture != required->texture)
            drawCheckFailed("sampler \"" + sampled.samplerName + "\" on unit " + std::to_string(sampled.unit) +
                            " reads texture " + std::to_string(sampled.texture) + " instead of texture " +
                            std::to_string(required->texture) + ", which it must read here");
    }
}
