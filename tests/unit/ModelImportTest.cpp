// Model files as other tools write them, each imported in a child process that a hang or a
// crash inside the importer cannot take down with the test.

#include "scene/ModelImport.h"
#include "support/ColladaText.h"
#include "support/RowNames.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

// What a test needs to know of an import, as one line: the refusal, or the number of meshes
// and triangles with the first mesh's vertex positions and normals, and the diffuse textures the
// materials name.
std::string outcome(const ImportedModel& model)
{
    if (!model.error.empty())
        return "refused: " + model.error;
    std::ostringstream line;
    size_t triangles = 0;
    for (const ImportedMesh& mesh : model.meshes)
        triangles += mesh.indices.size() / 3;
    line << model.meshes.size() << " meshes, " << triangles << " triangles";
    if (!model.meshes.empty() && !model.meshes[0].vertices.empty()) {
        for (const Vertex& vertex : model.meshes[0].vertices) {
            const glm::vec3 p = glm::round(vertex.position * 1000.0f) / 1000.0f + 0.0f;
            const glm::vec3 n = glm::round(vertex.normal * 1000.0f) / 1000.0f + 0.0f;
            line << "; (" << p.x << " " << p.y << " " << p.z << ") n (" << n.x << " " << n.y << " " << n.z << ")";
        }
    }
    for (const ImportedMaterial& material : model.materials)
        if (material.diffuseTexture)
            line << "; diffuse '" << *material.diffuseTexture << "'";
    return line.str();
}

// The outcome of importing the file in a child process; nothing when the child crashed or
// did not finish within the time limit.
std::optional<std::string> outcomeInChild(const std::string& path, std::chrono::seconds limit)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string line = outcome(importModel(path));
        const bool written = write(pipeEnds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd readable = {pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count > 0)
            received.append(buffer, static_cast<size_t>(count));
        ended = count <= 0;
    }
    close(pipeEnds[0]);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return received;
}

// A skinned triangle standing along +z in its mesh, under a skeleton whose armature is turned
// a quarter round x (so that +z becomes +y, as exporters for z-up tools write it); bind shape
// and inverse bind matrices are the identity, so the rotation lives only in the bones.
const std::string skinnedUnderTurnedArmature = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="body-mesh"><mesh>
      <source id="body-positions">
        <float_array id="body-positions-array" count="9">-1 0 0 1 0 0 0 0 2</float_array>
        <technique_common><accessor source="#body-positions-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <source id="body-normals">
        <float_array id="body-normals-array" count="3">0 -1 0</float_array>
        <technique_common><accessor source="#body-normals-array" count="1" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="body-vertices"><input semantic="POSITION" source="#body-positions"/></vertices>
      <triangles count="1">
        <input semantic="VERTEX" source="#body-vertices" offset="0"/>
        <input semantic="NORMAL" source="#body-normals" offset="1"/>
        <p>0 0 1 0 2 0</p>
      </triangles>
    </mesh></geometry>
  </library_geometries>
  <library_controllers>
    <controller id="skin"><skin source="#body-mesh">
      <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
      <source id="skin-joints"><Name_array id="skin-joints-array" count="1">Bone</Name_array>
        <technique_common><accessor source="#skin-joints-array" count="1" stride="1">
          <param name="JOINT" type="name"/></accessor></technique_common></source>
      <source id="skin-bind"><float_array id="skin-bind-array" count="16">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</float_array>
        <technique_common><accessor source="#skin-bind-array" count="1" stride="16">
          <param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
      <source id="skin-weights"><float_array id="skin-weights-array" count="1">1</float_array>
        <technique_common><accessor source="#skin-weights-array" count="1" stride="1">
          <param name="WEIGHT" type="float"/></accessor></technique_common></source>
      <joints><input semantic="JOINT" source="#skin-joints"/><input semantic="INV_BIND_MATRIX" source="#skin-bind"/></joints>
      <vertex_weights count="3">
        <input semantic="JOINT" source="#skin-joints" offset="0"/><input semantic="WEIGHT" source="#skin-weights" offset="1"/>
        <vcount>1 1 1</vcount><v>0 0 0 0 0 0</v>
      </vertex_weights>
    </skin></controller>
  </library_controllers>
  <library_visual_scenes>
    <visual_scene id="scene">
      <node id="Armature" name="Armature" type="NODE">
        <matrix sid="transform">1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1</matrix>
        <node id="Bone" name="Bone" sid="Bone" type="JOINT"><matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>
      </node>
      <node id="Body" name="Body" type="NODE">
        <instance_controller url="#skin"><skeleton>#Bone</skeleton></instance_controller>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

struct ForeignModel {
    const char* name;
    std::string collada;
    std::string expected; // the outcome; empty: the child must crash or time out
};

void PrintTo(const ForeignModel& row, std::ostream* stream)
{
    *stream << row.name;
}

class ForeignModelTest : public testing::TestWithParam<ForeignModel> {};

TEST_P(ForeignModelTest, ImportsAsTheFileMeans)
{
    const TemporaryDirectory files;
    const std::string path = files.filePath("model.dae");
    std::ofstream(path) << GetParam().collada;

    const std::optional<std::string> result = outcomeInChild(path, std::chrono::seconds(10));

    ASSERT_TRUE(result) << "the import crashed or did not finish within 10 s";
    EXPECT_EQ(*result, GetParam().expected);
}

// With its face normal, which the importer makes for a mesh without normals.
const std::string oneTriangle = "1 meshes, 1 triangles; (0 0 0) n (0 0 1); (1 0 0) n (0 0 1); (0 1 0) n (0 0 1)";

const std::string standingTriangle = "1 meshes, 1 triangles; (-1 0 0) n (0 0 1); (1 0 0) n (0 0 1); (0 2 0) n (0 0 1)";

// The same triangle without bones, turned by the node that holds it as the armature turns it.
std::string withoutBones(std::string collada)
{
    const size_t controllers = collada.find("<library_controllers>");
    const std::string closing = "</library_controllers>";
    collada.erase(controllers, collada.find(closing) + closing.size() - controllers);
    const std::string instance = R"(<instance_controller url="#skin"><skeleton>#Bone</skeleton></instance_controller>)";
    collada.replace(collada.find(instance), instance.size(),
                    R"(<matrix>1 0 0 0 0 0 1 0 0 -1 0 0 0 0 0 1</matrix><instance_geometry url="#body-mesh"/>)");
    return collada;
}

INSTANTIATE_TEST_SUITE_P(
    OtherTools, ForeignModelTest,
    testing::Values(
        ForeignModel{
            "a comment naming an index list",
            colladaWithPrimitives("<!-- each <p> lists the vertex indices of one polygon -->" + trianglePrimitives),
            oneTriangle},
        ForeignModel{
            "index list in character data",
            colladaWithPrimitives(
                R"(<triangles count="1"><input semantic="VERTEX" source="#shape-vertices" offset="0"/><p><![CDATA[0 1 2]]></p></triangles>)"),
            oneTriangle},
        ForeignModel{
            "letters in character data",
            colladaWithPrimitives(
                R"(<triangles count="1"><input semantic="VERTEX" source="#shape-vertices" offset="0"/><p><![CDATA[0 1 x 2]]></p></triangles>)"),
            "refused: <p> element holds something other than whole numbers."},
        // The importer read through a null pointer (found by the fuzzer).
        ForeignModel{"a float array whose count is not a number",
                     [] {
                         std::string collada = colladaWithPrimitives(trianglePrimitives);
                         return collada.replace(collada.find("count=\"9\""), 9, "count=\"]9\"");
                     }(),
                     "refused: <float_array> element holds values but its count is not a number above 0."},
        // The importer aborted on an image reference of nothing but white space: the model loads
        // without that image.
        ForeignModel{"an empty image reference", colladaWithImage("<init_from/>"), oneTriangle},
        ForeignModel{"an image reference of a space", colladaWithImage("<init_from> </init_from>"), oneTriangle},
        ForeignModel{"an empty image reference in the later form", colladaWithImage("<init_from><ref/></init_from>"),
                     oneTriangle},
        ForeignModel{"an image reference", colladaWithImage("<init_from>skin.png</init_from>"),
                     oneTriangle + "; diffuse 'skin.png'"},
        ForeignModel{"a skinned mesh under a turned armature", skinnedUnderTurnedArmature, standingTriangle},
        ForeignModel{"the same mesh turned by its node, without bones", withoutBones(skinnedUnderTurnedArmature),
                     standingTriangle}),
    nameOfRow<ForeignModel>);

// A box exported by a modelling tool, skinned to one bone whose rest pose is its bind pose: the
// skin places it by its bind shape matrix (moved by (-1, 1, 1), z up) and the import turns z up
// into y up. Placed by the node that holds it, it stood at (0, -1, 0) to (2, 1, 2).
TEST(ModelImportTest, SkinnedBoxOfAnotherExporterStandsWhereItsSkinPlacesIt)
{
    const ImportedModel model = importModel("/usr/share/assimp/models/Collada/box_nested_animation.dae");

    ASSERT_EQ(model.error, "");
    ASSERT_EQ(model.meshes.size(), 1u);
    glm::vec3 lowest(std::numeric_limits<float>::max());
    glm::vec3 highest(std::numeric_limits<float>::lowest());
    for (const Vertex& vertex : model.meshes[0].vertices) {
        lowest = glm::min(lowest, vertex.position);
        highest = glm::max(highest, vertex.position);
    }
    EXPECT_LT(glm::distance(lowest, glm::vec3(-2.0f, 0.0f, -2.0f)), 1e-5f);
    EXPECT_LT(glm::distance(highest, glm::vec3(0.0f, 2.0f, 0.0f)), 1e-5f);
}

} // namespace
