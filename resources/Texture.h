#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>

// One image file as an sRGB 2D texture with a full mipmap chain, so sampling returns linear
// colour. A file that cannot be loaded prints its error line and leaves an empty texture.
class Texture {
public:
    // Leaves the new texture bound to GL_TEXTURE_2D on unit 0, the active unit.
    explicit Texture(const std::string& path);
    // A 1 x 1 texture of one linear colour, stored sRGB-encoded as the image textures are, so that
    // sampling gives the colour back. Its path is empty. Leaves it bound as above.
    explicit Texture(const glm::vec3& linearColor);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string getPath() const;

    // Sets the minification and magnification filters of the texture bound to GL_TEXTURE_2D on
    // the active unit: 3 * (0 nearest, 1 linear texels) + (0 no mipmaps, 1 nearest level,
    // 2 blended levels). Any other mode changes nothing.
    static void setFilterMode(int mode);

    GLuint handle = 0;
    std::string path;
    // Some texel's alpha is below one half: the surfaces it covers are cut-out sheets.
    bool hasCutOuts = false;
    // The scene's shader takes its fine detail up close from the square at the texture's (0, 0)
    // corner that covers this share of each side, as brightness against the square's mean
    // linear luminance (for a one-colour texture, the colour's).
    static constexpr float detailPatchShare = 0.125f;
    float detailPatchLuminance = 0.0f;
};
