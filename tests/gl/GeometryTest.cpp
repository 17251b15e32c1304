/*
 * Writes small Collada models to a temporary folder, loads each through Geometry, and checks the
 * surfaces, textures, printed lines, matrices and draw counts that result. Most fixtures go
 * through writeCollada, so the Assimp exporter makes the file that the loader then reads back; a
 * few are raw text that the exporter would not produce. Each load runs inside printedBy, because
 * the exact output is part of what is checked. The list loadedTextures and the counter
 * drawnSurfaceCount are global and carry over from test to test, so tests compare them with a
 * value taken just before the load or the draw.
 */
#include "scene/Geometry.h"

#include "gl/ModelTestFiles.h"
#include "resources/Shader.h"
#include "resources/Texture.h"
#include "scene/Camera.h"
#include "scene/Surface.h"
#include "support/ColladaText.h"
#include "support/GlContext.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One triangle of a model fixture and its material.
struct MeshFixture {
    glm::vec3 centre;
    std::string diffuseTexture; // a file name next to the model; empty for none
    // Normals and texture coordinates are left out together, so one bare mesh tests both
    // fallbacks.
    bool withNormalsAndTexCoords = true;
    // Linear values: the colour test expects them sRGB-encoded in the texture made from them.
    glm::vec3 diffuseColor = glm::vec3(1.0f);
};

// Neither unit length nor the face's normal: a normal made by the importer would differ.
const glm::vec3 fixtureNormal(0.25f, 0.5f, 2.0f);
// The three pairs differ, so swapped vertices show, and v is 0, 0, 1, so a vertical flip shows
// too.
const glm::vec2 fixtureTexCoords[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};

// The corners run counter-clockwise seen from +z, which makes the face normal (0, 0, 1). With
// whole-number centres the coordinates are whole too and survive the trip through the text file,
// so tests may compare them exactly: centre (0, 10, 0) gives (-1, 9, 0), (1, 9, 0) and (0, 11, 0).
std::vector<glm::vec3> trianglePositions(const glm::vec3& centre)
{
    return {centre + glm::vec3(-1, -1, 0), centre + glm::vec3(1, -1, 0), centre + glm::vec3(0, 1, 0)};
}

// Writes a Collada file with one triangle mesh and one material per fixture, all on the root.
void writeCollada(const std::string& path, const std::vector<MeshFixture>& meshes)
{
    const auto count = static_cast<unsigned int>(meshes.size());
    // The scene owns everything hung on it below: its destructor deletes the node, the meshes, the
    // materials and their arrays. That is why they are plain new allocations with no delete here,
    // and why none of them may be shared between two owners.
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("root");
    scene->mRootNode->mNumMeshes = count;
    scene->mRootNode->mMeshes = new unsigned int[count];
    scene->mNumMeshes = count;
    scene->mMeshes = new aiMesh*[count];
    scene->mNumMaterials = count;
    scene->mMaterials = new aiMaterial*[count];

    for (unsigned int i = 0; i < count; ++i) {
        const MeshFixture& fixture = meshes[i];
        auto* mesh = new aiMesh();
        mesh->mName = aiString("mesh" + std::to_string(i));
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        // Mesh i uses material i, so two fixtures naming the same image still reach the loader as
        // two materials.
        mesh->mMaterialIndex = i;
        mesh->mNumVertices = 3;
        mesh->mVertices = new aiVector3D[3];
        const std::vector<glm::vec3> positions = trianglePositions(fixture.centre);
        for (unsigned int v = 0; v < 3; ++v)
            mesh->mVertices[v] = aiVector3D(positions[v].x, positions[v].y, positions[v].z);
        // Arrays left null tell the exporter that the mesh has no such data, so the file holds
        // positions only.
        if (fixture.withNormalsAndTexCoords) {
            mesh->mNormals = new aiVector3D[3];
            mesh->mTextureCoords[0] = new aiVector3D[3];
            // Assimp keeps texture coordinates as 3D vectors; the 2 says that only u and v count.
            mesh->mNumUVComponents[0] = 2;
            for (unsigned int v = 0; v < 3; ++v) {
                mesh->mNormals[v] = aiVector3D(fixtureNormal.x, fixtureNormal.y, fixtureNormal.z);
                mesh->mTextureCoords[0][v] = aiVector3D(fixtureTexCoords[v].x, fixtureTexCoords[v].y, 0.0f);
            }
        }
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, 2};
        scene->mMeshes[i] = mesh;
        scene->mRootNode->mMeshes[i] = i;

        auto* material = new aiMaterial();
        const aiString materialName("material" + std::to_string(i));
        material->AddProperty(&materialName, AI_MATKEY_NAME);
        const aiColor3D diffuse(fixture.diffuseColor.r, fixture.diffuseColor.g, fixture.diffuseColor.b);
        material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        // Without this property the material has just its colour, which is the case where the
        // loader has to make a colour texture.
        if (!fixture.diffuseTexture.empty()) {
            const aiString texture(fixture.diffuseTexture);
            material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
        }
        scene->mMaterials[i] = material;
    }

    Assimp::Exporter exporter;
    // A fatal assertion leaves only the function it stands in, and only a void one. After a failed
    // export the calling test still goes on, and its own checks then fail on the absent model.
    ASSERT_EQ(exporter.Export(scene.get(), "collada", path), aiReturn_SUCCESS) << exporter.GetErrorString();
}

// A Collada scene whose only node holds a camera.
const char* const cameraOnlyCollada = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_cameras><camera id="eye"><optics><technique_common><perspective>
    <yfov>45</yfov><aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar>
  </perspective></technique_common></optics></camera></library_cameras>
  <library_visual_scenes>
    <visual_scene id="scene"><node id="node"><instance_camera url="#eye"/></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// Runs `load` and returns what it printed on standard output and standard error.
template <typename Load>
std::pair<std::string, std::string> printedBy(Load load)
{
    // Googletest allows one capture per stream at a time, so calls must not be nested, and both
    // captures have to be fetched before the next call. The pair is standard output first,
    // standard error second, whatever the order of fetching.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    load();
    std::string errors = testing::internal::GetCapturedStderr();
    return {testing::internal::GetCapturedStdout(), errors};
}

// Makes a folder the working directory until the end of the scope.
class WorkingDirectory {
public:
    // The old directory is saved in the initialiser, before the body changes it.
    explicit WorkingDirectory(const std::string& path) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    // Being a local of the test body, the object goes before the fixture's members do, so the
    // process has left the temporary folder by the time the folder's own object is destroyed.
    ~WorkingDirectory() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

// The two closing lines of a load. The surface count is that of the one model, while the texture
// count is the size of the global list, so callers pass the number before the load plus the new
// ones.
std::string loadSummary(size_t surfaceCount, size_t textureCount)
{
    return "loaded " + std::to_string(surfaceCount) + " surfaces.\nloaded " + std::to_string(textureCount) +
           " textures.\n";
}

class GeometryTest : public testing::Test {
protected:
    // Loading makes GL textures, so a context has to be there first. Taking the error here drops
    // one left by an earlier test, which the checks at the end of a test would otherwise report as
    // their own.
    void SetUp() override
    {
        sharedGlWindow();
        takeGlError();
    }

    // Googletest builds a new fixture object for every test, so files are not shared between
    // tests. The counts of new textures rely on this: an image path already in the list would add
    // nothing.
    TemporaryDirectory files;
    const glm::mat4 identity = glm::mat4(1.0f);
};

TEST_F(GeometryTest, MeshesNamingOneTextureShareIt)
{
    writeSolidImage(files.filePath("shared.png"), 200, 100, 50);
    const std::string path = files.filePath("two_meshes.dae");
    writeCollada(path, {{glm::vec3(0.0f), "shared.png"}, {glm::vec3(5.0f, 0.0f, 0.0f), "shared.png"}});
    const size_t texturesBefore = loadedTextures.size();

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    // The whole output is compared, so a second "loaded texture" line for the second mesh would
    // fail here.
    EXPECT_EQ(printed, "LOADING MODEL " + path + "\nloaded texture: " + files.path + "/shared.png\n" +
                           loadSummary(2, texturesBefore + 1));
    EXPECT_EQ(errors, "");
    ASSERT_EQ(model->surfaces.size(), 2u);
    ASSERT_EQ(loadedTextures.size(), texturesBefore + 1);
    EXPECT_EQ(loadedTextures.back()->getPath(), files.path + "/shared.png");
    for (const std::shared_ptr<Surface>& surface : model->surfaces) {
        // This compares pointers: both surfaces hold the very object in the list, not two textures
        // with equal content.
        EXPECT_EQ(surface->diffuseTexture, loadedTextures.back());
        EXPECT_EQ(surface->specularTexture, nullptr);
        EXPECT_EQ(surface->normalTexture, nullptr);
    }
}

TEST_F(GeometryTest, TextureCountCoversEveryModelLoaded)
{
    writeSolidImage(files.filePath("first.png"), 10, 20, 30);
    writeSolidImage(files.filePath("second.png"), 40, 50, 60);
    writeCollada(files.filePath("first.dae"), {{glm::vec3(0.0f), "first.png"}});
    // The second model names one image the first has already loaded and one new one.
    writeCollada(files.filePath("second.dae"), {{glm::vec3(0.0f), "first.png"}, {glm::vec3(3.0f), "second.png"}});
    const size_t texturesBefore = loadedTextures.size();

    std::unique_ptr<Geometry> first;
    std::unique_ptr<Geometry> second;
    printedBy([&] { first = std::make_unique<Geometry>(identity, files.filePath("first.dae")); });
    const auto [printed, errors] =
        printedBy([&] { second = std::make_unique<Geometry>(identity, files.filePath("second.dae")); });

    // Only second.png gets a line, yet the summary counts both. Starting from an empty list, the
    // first load would end at 1 texture and this one at 2, although it read a single file.
    EXPECT_EQ(printed, "LOADING MODEL " + files.filePath("second.dae") + "\nloaded texture: " + files.path +
                           "/second.png\n" + loadSummary(2, texturesBefore + 2));
    ASSERT_EQ(second->surfaces.size(), 2u);
    EXPECT_EQ(second->surfaces[0]->diffuseTexture, first->surfaces[0]->diffuseTexture);
    EXPECT_EQ(loadedTextures.size(), texturesBefore + 2);
}

TEST_F(GeometryTest, SurfacesWithoutTextureGetTheirMaterialColourOutsideTheTextureCount)
{
    writeSolidImage(files.filePath("red.png"), 255, 0, 0);
    const std::string path = files.filePath("three_materials.dae");
    // The first material has both an image and a colour, to show that the image wins and no colour
    // texture is made.
    writeCollada(path, {{glm::vec3(0.0f), "red.png", true, glm::vec3(0.9f)},
                        {glm::vec3(1.0f), "", true, glm::vec3(0.0f, 0.5f, 0.0f)},
                        {glm::vec3(2.0f), "", true, glm::vec3(0.2f, 0.4f, 1.0f)}});
    const size_t texturesBefore = loadedTextures.size();

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    // Three surfaces but one new entry: only red.png joins the list.
    EXPECT_NE(printed.find(loadSummary(3, texturesBefore + 1)), std::string::npos) << printed;
    ASSERT_EQ(model->surfaces.size(), 3u);
    EXPECT_EQ(model->surfaces[0]->diffuseColorTexture, nullptr);
    // Each colour sRGB-encoded: 0.5 is 188, 0.2 is 124, 0.4 is 170.
    const std::vector<std::array<GLubyte, 3>> expected = {{0, 188, 0}, {124, 170, 255}};
    // Surface 0 has the image, so the loop starts at 1 and expected is read at i - 1.
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::shared_ptr<Texture>& colour = model->surfaces[i]->diffuseColorTexture;
        ASSERT_NE(colour, nullptr);
        // Colour textures belong to their surfaces alone; if they joined the list, the printed
        // count would grow with every untextured material.
        EXPECT_EQ(std::count(loadedTextures.begin(), loadedTextures.end(), colour), 0);
        // Room for a single texel: the read below fetches the whole of level 0, so the colour
        // texture has to be 1 by 1.
        std::array<GLubyte, 3> texel{};
        glBindTexture(GL_TEXTURE_2D, colour->handle);
        // One RGB texel makes a row of 3 bytes, which the default alignment of 4 would pad. The
        // default is put back afterwards because this state outlives the test.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texel.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(texel, expected[i - 1]);
    }
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

TEST_F(GeometryTest, MeshWithoutNormalsGetsFaceNormalsAndOtherMeshesKeepTheirs)
{
    const glm::vec3 bareCentre(0.0f, 0.0f, 0.0f);
    const glm::vec3 fullCentre(0.0f, 10.0f, 0.0f);
    const std::string path = files.filePath("mixed.dae");
    writeCollada(path, {{bareCentre, "", false}, {fullCentre, "", true}});

    std::unique_ptr<Geometry> model;
    printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    ASSERT_EQ(model->surfaces.size(), 2u);
    for (const std::shared_ptr<Surface>& surface : model->surfaces) {
        // The meshes are told apart by height and not by index, so the check does not depend on
        // their order: one lies around y = 0, the other around y = 10, and 5 splits them.
        const bool bare = surface->boundingCenter.y < 5.0f;
        SCOPED_TRACE(bare ? "without normals and texture coordinates" : "with both");
        const std::vector<glm::vec3> positions = trianglePositions(bare ? bareCentre : fullCentre);
        ASSERT_EQ(surface->vertices.size(), 3u);
        EXPECT_EQ(surface->indices, (std::vector<GLuint>{0, 1, 2}));
        for (size_t v = 0; v < 3; ++v) {
            const glm::vec3 normal = surface->vertices[v].normal;
            EXPECT_EQ(surface->vertices[v].position, positions[v]);
            if (bare) {
                // The triangle lies in the z = 0 plane, counter-clockwise seen from +z.
                ASSERT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
                // A computed normal carries rounding, hence the tolerance here, while normals from
                // the file must come through unchanged.
                EXPECT_NEAR(glm::length(normal), 1.0f, 1e-5f);
                EXPECT_LT(glm::distance(normal, glm::vec3(0.0f, 0.0f, 1.0f)), 1e-5f);
            } else {
                // Exact equality also shows that the loader does not normalise: the fixture's
                // normal is longer than 2.
                EXPECT_EQ(normal, fixtureNormal);
            }
            // Missing texture coordinates must arrive as zeros, not as uninitialised memory.
            EXPECT_EQ(surface->vertices[v].texCoords, bare ? glm::vec2(0.0f) : fixtureTexCoords[v]);
        }
    }
}

TEST_F(GeometryTest, OnlyTrianglesReachTheIndexList)
{
    const std::string path = files.filePath("lines_and_triangle.dae");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import reads it.
    std::ofstream(path) << colladaWithPrimitives(linesAndPointPrimitives + trianglePrimitives);

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    EXPECT_EQ(errors, "");
    size_t triangleIndices = 0;
    for (const std::shared_ptr<Surface>& surface : model->surfaces) {
        // A remainder of 0 is not enough by itself: a line and a point together add 2 + 1 = 3
        // indices and would pass. The total of 3 below catches that.
        EXPECT_EQ(surface->indices.size() % 3, 0u) << "a line or point joined a triangle";
        triangleIndices += surface->indices.size();
    }
    EXPECT_EQ(triangleIndices, 3u);
}

TEST_F(GeometryTest, TextureReferencesAreReadAsPathsAndMayNotLeaveTheModelFolder)
{
    const std::string modelFolder = files.filePath("model");
    std::filesystem::create_directories(modelFolder + "/textures");
    writeSolidImage(files.filePath("outside.png"), 1, 2, 3);
    writeSolidImage(modelFolder + "/inside.png", 4, 5, 6);
    writeSolidImage(modelFolder + "/textures/nested.png", 7, 8, 9);
    const std::string path = modelFolder + "/model.dae";
    // Backslashes separate folders as slashes do.
    writeCollada(path, {{glm::vec3(0.0f), "../outside.png"},
                        {glm::vec3(0.0f), "./inside.png"},
                        {glm::vec3(0.0f), "..\\outside.png"},
                        {glm::vec3(0.0f), "textures\\nested.png"}});

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    // The message shows the folder and the reference simply joined, with the ".." left in.
    const std::string refusal =
        "ERROR: texture '" + modelFolder + "/../outside.png' lies outside the model's folder '" + modelFolder + "'.\n";
    // Both outside references give the same text, because "..\outside.png" has its backslash
    // turned into a slash before the message is made. The image does exist there, so it is the
    // location that gets it refused.
    EXPECT_EQ(errors, refusal + refusal);
    ASSERT_EQ(model->surfaces.size(), 4u);
    EXPECT_EQ(model->surfaces[0]->diffuseTexture, nullptr);
    ASSERT_NE(model->surfaces[1]->diffuseTexture, nullptr);
    // The "./" stays in the stored path: it is joined to the folder, not simplified.
    EXPECT_EQ(model->surfaces[1]->diffuseTexture->getPath(), modelFolder + "/./inside.png");
    EXPECT_EQ(model->surfaces[2]->diffuseTexture, nullptr);
    ASSERT_NE(model->surfaces[3]->diffuseTexture, nullptr);
    EXPECT_EQ(model->surfaces[3]->diffuseTexture->getPath(), modelFolder + "/textures/nested.png");
}

// Exporters write where the image lay on the modeller's machine; the image itself usually travels
// beside the model.
TEST_F(GeometryTest, AbsoluteTextureReferencesAreLookedForByTheirFileNameBesideTheModel)
{
    const std::string modelFolder = files.filePath("model");
    std::filesystem::create_directories(modelFolder);
    for (const char* name : {"finger.png", "logo.png", "x.png"})
        writeSolidImage(modelFolder + "/" + name, 4, 5, 6);
    const std::string path = modelFolder + "/model.dae";
    // A file URL, a drive path with slashes, a Unix path and a drive path with backslashes. The
    // last names an image that is not beside the model, so the fallback fails for it.
    const std::vector<std::string> references = {"file:///C:/Users/me/Desktop/finger.png", "A:/3DBOX/textures/logo.png",
                                                 "/home/me/models/x.png", "C:\\Users\\me\\missing.png"};
    std::vector<MeshFixture> meshes;
    for (const std::string& reference : references)
        meshes.push_back({glm::vec3(0.0f), reference});
    writeCollada(path, meshes);

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, path); });

    // The reference is quoted as written, backslashes included, followed by the one place tried.
    // The three that were found add nothing to standard error.
    EXPECT_EQ(errors, "ERROR: texture 'C:\\Users\\me\\missing.png' lies outside the model's folder '" + modelFolder +
                          "'; tried '" + modelFolder + "/missing.png': not found.\n");
    ASSERT_EQ(model->surfaces.size(), 4u);
    const std::vector<std::string> found = {"finger.png", "logo.png", "x.png"};
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(references[i]);
        ASSERT_NE(model->surfaces[i]->diffuseTexture, nullptr);
        EXPECT_EQ(model->surfaces[i]->diffuseTexture->getPath(), modelFolder + "/" + found[i]);
        EXPECT_NE(printed.find("loaded texture: " + modelFolder + "/" + found[i] + "\n"), std::string::npos) << printed;
    }
    // The surface itself is kept; only its texture is missing.
    EXPECT_EQ(model->surfaces[3]->diffuseTexture, nullptr);
}

TEST_F(GeometryTest, PathWithoutSlashIsItsOwnDirectory)
{
    // A plain file name is resolved in the working directory, so the test works inside its own.
    const WorkingDirectory insideFiles(files.path);
    const std::string modelName = files.name() + ".dae";
    writeCollada(modelName, {{glm::vec3(0.0f), "bare.png"}});
    // With no slash to cut at, the model's whole name serves as its directory, so "m.dae" naming
    // "bare.png" looks for "m.dae/bare.png".
    const std::string texturePath = modelName + "/bare.png";

    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, modelName); });

    EXPECT_EQ(model->directory, modelName);
    EXPECT_NE(printed.find("\nloaded texture: " + texturePath + "\n"), std::string::npos) << printed;
    // The texture cannot exist under a file; its entry is made all the same.
    EXPECT_EQ(errors, "ERROR: FreeImage could not load image file '" + texturePath + "'.\nERROR: reason: not found\n");
    ASSERT_EQ(model->surfaces.size(), 1u);
    EXPECT_EQ(model->surfaces[0]->diffuseTexture->getPath(), texturePath);
    EXPECT_EQ(loadedTextures.back(), model->surfaces[0]->diffuseTexture);
}

TEST_F(GeometryTest, UnreadableModelIsEmptyButStillSetsItsMatrices)
{
    const std::string brokenPath = files.filePath("broken.dae");
    std::ofstream(brokenPath) << "<COLLADA>this is not a model";
    // The importer refuses a scene without meshes and gives no message of its own.
    const std::string cameraOnlyPath = files.filePath("camera_only.dae");
    std::ofstream(cameraOnlyPath) << cameraOnlyCollada;
    // The uneven scale makes the normal matrix differ from the model matrix in more than length:
    // scaling by (1, 2, 4) scales normals by (1, 0.5, 0.25). A draw that sent the model matrix for
    // both would fail.
    const glm::mat4 placement = glm::scale(
        glm::rotate(glm::translate(identity, glm::vec3(1, 2, 3)), 0.5f, glm::vec3(0, 1, 0)), glm::vec3(1, 2, 4));
    const glm::mat4 expectedModel = placement;
    const glm::mat3 expectedNormal = glm::transpose(glm::mat3(glm::inverse(placement)));
    Shader shader(meshProbeVertexShader, meshProbeFragmentShader);
    // The glUniform calls below write to the program in use, so it has to be bound before the
    // loop.
    glUseProgram(shader.programHandle);
    for (const std::string& path : {files.filePath("absent.dae"), brokenPath, cameraOnlyPath}) {
        SCOPED_TRACE(path);
        // Zeroing both uniforms for each path keeps the matrices of the previous round from
        // passing as those of this draw.
        const glm::mat4 cleared(0.0f);
        glUniformMatrix4fv(shader.getUniformLocation("modelMat"), 1, GL_FALSE, glm::value_ptr(cleared));
        glUniformMatrix3fv(shader.getUniformLocation("normalMat"), 1, GL_FALSE, glm::value_ptr(glm::mat3(cleared)));

        std::unique_ptr<Geometry> model;
        const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(placement, path); });
        const int countBefore = drawnSurfaceCount;
        model->draw(&shader, nullptr, 5);

        EXPECT_EQ(printed, "LOADING MODEL " + path + "\n");
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the prefix.
        EXPECT_EQ(errors.rfind("ERROR ASSIMP: ", 0), 0u) << errors;
        const std::string naming = " (model '" + path + "')\n";
        // Without this stop, the subtraction below would wrap around for a shorter text and substr
        // would throw.
        ASSERT_GT(errors.size(), naming.size());
        EXPECT_EQ(errors.substr(errors.size() - naming.size()), naming) << "the line does not name the model";
        // Text longer than prefix and ending together must have something between them: the
        // reason.
        EXPECT_GT(errors.size(), std::string("ERROR ASSIMP: ").size() + naming.size())
            << "the importer's message is missing";
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        if (path == cameraOnlyPath) {
            EXPECT_EQ(errors, "ERROR ASSIMP: the file holds no meshes (model '" + path + "')\n");
        }
        EXPECT_TRUE(model->surfaces.empty());
        EXPECT_EQ(drawnSurfaceCount, countBefore);
        // Read back from the program, to show that draw sets both matrices even with no surface to
        // draw.
        glm::mat4 modelMat(0.0f);
        glm::mat3 normalMat(0.0f);
        glGetUniformfv(shader.programHandle, shader.getUniformLocation("modelMat"), glm::value_ptr(modelMat));
        glGetUniformfv(shader.programHandle, shader.getUniformLocation("normalMat"), glm::value_ptr(normalMat));
        for (int column = 0; column < 4; ++column)
            EXPECT_LT(glm::distance(modelMat[column], expectedModel[column]), 1e-5f) << "modelMat column " << column;
        for (int column = 0; column < 3; ++column)
            EXPECT_LT(glm::distance(normalMat[column], expectedNormal[column]), 1e-5f) << "normalMat column " << column;
    }
    glUseProgram(0);
}

TEST_F(GeometryTest, DrawnSurfaceCountFollowsFrustumCulling)
{
    // Seen from z = 10 towards the origin, the triangle at the origin is in view and the one at
    // x = 500 far to the right; moved 1000 away along -z, both lie past the far plane.
    const std::string path = files.filePath("near_and_far.dae");
    writeCollada(path, {{glm::vec3(0.0f), ""}, {glm::vec3(500.0f, 0.0f, 0.0f), ""}});
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 pushedAway = glm::translate(identity, glm::vec3(0, 0, -1000));
    // With a 60 degree view, what is visible at distance 10 reaches about 10 * tan(30) = 5.8 to
    // each side, so x = 500 is well outside. The pushed-away triangles are about 1010 from the
    // eye, past the far plane at 100.
    Camera camera(nullptr, glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    Shader shader(meshProbeVertexShader, meshProbeFragmentShader);
    glUseProgram(shader.programHandle);

    struct Case {
        const char* name;
        bool frustumCulling;
        glm::mat4 placement;
        int drawn;
    };
    const Case cases[] = {
        {"no culling", false, identity, 2},
        {"no culling, out of view", false, pushedAway, 2},
        {"culling", true, identity, 1},
        {"culling, out of view", true, pushedAway, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<Geometry> model;
        // The placement is given at construction, so each case loads the model anew.
        printedBy([&] { model = std::make_unique<Geometry>(entry.placement, path); });
        // The counter runs on across draws, so only the difference belongs to this one.
        const int countBefore = drawnSurfaceCount;

        const glm::mat4 viewProjection = camera.getProjectionMatrix() * view;
        // A null matrix turns culling off, and then surfaces out of view are drawn and counted as
        // well.
        model->draw(&shader, entry.frustumCulling ? &viewProjection : nullptr, 5);

        EXPECT_EQ(drawnSurfaceCount - countBefore, entry.drawn);
    }
    glUseProgram(0);
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

// Collada files from other exporters: those of Debian's assimp-testmodels package, which the
// setup script installs. Each runs in its own case.
std::vector<std::string> colladaFilesOfOtherExporters()
{
    std::vector<std::string> models;
    // With the error code, opening an absent folder gives an empty range instead of an exception,
    // so the list is empty where the package is not installed. This runs while the tests are being
    // registered, outside any test that could report an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/assimp/models/Collada", error)) {
        // Lower-casing the extension lets ".DAE" match too. The unsigned char parameter matters,
        // since tolower is undefined for negative values.
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".dae")
            models.push_back(entry.path().string());
    }
    // A directory is listed in no particular order; sorting keeps the order of the cases the same
    // from run to run.
    std::sort(models.begin(), models.end());
    return models;
}

// The GeometryTest fixture with a model's path as parameter, so each file passes or fails under
// its own name.
class ColladaOfOtherExportersTest : public GeometryTest, public testing::WithParamInterface<std::string> {};

TEST_P(ColladaOfOtherExportersTest, LoadsOrIsRefusedWithAReason)
{
    std::unique_ptr<Geometry> model;
    const auto [printed, errors] = printedBy([&] { model = std::make_unique<Geometry>(identity, GetParam()); });

    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        // The first ": " ends the prefix and text must follow it: a bare "ERROR: " has 7
        // characters and the mark at 5, so 5 + 2 < 7 fails.
        const size_t reason = line.find(": ");
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
        EXPECT_TRUE(reason != std::string::npos && reason + 2 < line.size()) << "no reason given: " << line;
    }
    // A refused model prints its one importer line and nothing else.
    const bool refused = errors.rfind("ERROR ASSIMP: ", 0) == 0;
    // Refused and empty must go together. A missing image also prints an error, but under another
    // prefix, and the model keeps its surfaces.
    EXPECT_EQ(model->surfaces.empty(), refused) << printed;
    if (refused) {
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    for (const std::shared_ptr<Surface>& surface : model->surfaces) {
        for (const Texture* texture : {surface->diffuseTexture.get(), surface->specularTexture.get()}) {
            if (texture) {
                // Whatever separators the exporter wrote, stored paths use slashes only.
                EXPECT_EQ(texture->getPath().find('\\'), std::string::npos) << texture->getPath();
            }
        }
    }

    Shader shader(meshProbeVertexShader, meshProbeFragmentShader);
    glUseProgram(shader.programHandle);
    // Drawn whether refused or not: an empty model must get through draw without a GL error as
    // well.
    model->draw(&shader, nullptr, 5);
    glUseProgram(0);
    EXPECT_EQ(takeGlError(), GL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, ColladaOfOtherExportersTest,
                         testing::ValuesIn(colladaFilesOfOtherExporters()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Googletest accepts only letters, digits and underscores in a case
                             // name, so "a-b.dae" becomes "a_b". Names must also be unique within
                             // the suite, so two files may not end up with the same one.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
