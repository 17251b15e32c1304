/*
 * Draws the campfire's flames as instanced sprites whose state is one number, livesBurnt. burnTo
 * works that number out from the day clock, and draw hands it to the vertex shader with the sprite
 * and life counts. Nothing carries over from frame to frame, so the clock may jump or run
 * backwards.
 */
#include "effects/CampfireFlame.h"

#include "core/Bindings.h"
#include "core/DayClock.h"
#include "core/DrawChecks.h"
#include "core/GlLabel.h"
#include "resources/Shader.h"
#include "resources/Texture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <iostream>

namespace {

const GLsizei spriteVertexCount = 6;

} // namespace

CampfireFlame::CampfireFlame(const glm::vec3& bedPosition, const std::string& texturePath) : bedPosition(bedPosition)
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    labelGlObject(GL_VERTEX_ARRAY, vao, "campfire flame");
    glBindVertexArray(0);
    shader = std::make_unique<Shader>("shaders/flame.vert", "shaders/flame.frag");
    texture = std::make_unique<Texture>(texturePath);
    std::cout << "loaded texture: " << texturePath << std::endl;
}

CampfireFlame::~CampfireFlame()
{
    glDeleteVertexArrays(1, &vao);
}

void CampfireFlame::burnTo(double daySeconds)
{
    // Taking away the floor wraps negative times too: a quarter day before zero gives three
    // quarters of a day. The wrap runs in double, so a late clock keeps its fraction of a life.
    const double secondsInDay = daySeconds - dayLength * std::floor(daySeconds / dayLength);
    livesBurnt = static_cast<float>(secondsInDay / dayLength * livesPerDay);
}

void CampfireFlame::draw(const glm::mat4& view, const glm::mat4& projection) const
{
    // Additive, tested against the depth of what is drawn but never writing it, as the smoke.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glUseProgram(shader->programHandle);

    shader->setMat4("modelViewMat", view * glm::translate(glm::mat4(1.0f), bedPosition));
    shader->setMat4("projMat", projection);
    shader->setFloat("livesBurnt", livesBurnt);
    shader->setFloat("livesPerDay", livesPerDay);
    shader->setInt("spriteCount", spriteCount);
    shader->setInt("flameTexture", TextureUnit::singleImage);
    glActiveTexture(textureUnitEnum(TextureUnit::singleImage));
    glBindTexture(GL_TEXTURE_2D, texture->handle);

    // The draw needs a bound vertex array even though this one feeds no attributes.
    glBindVertexArray(vao);
    checkBeforeDraw();
    glDrawArraysInstanced(GL_TRIANGLES, 0, spriteVertexCount, spriteCount);
    glBindVertexArray(0);

    // With depth writes left off, later opaque draws and depth clears would leave the depth buffer
    // unchanged.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
