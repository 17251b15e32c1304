// The model import as the program runs it: the importer helper's answers read back, and the
// helper against the shipped models and against files on which the importer crashes.

#include "scene/ModelImporterProcess.h"
#include "scene/ModelImport.h"
#include "scene/ModelImportAnswer.h"
#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds the small model that the answer tests send. The malformed-payload test counts bytes from
// the start of its first mesh and back from the end of its last material, so a change to either
// moves the offsets used there.
ImportedModel twoMeshes()
{
    ImportedModel model;
    ImportedMesh triangle;
    // Three vertices make 0 to 2 the valid indices; the malformed-payload test writes a 3 over the
    // first index to get one past the end.
    triangle.vertices.resize(3);
    triangle.vertices[1].position = glm::vec3(1.0f, 0.0f, 0.0f);
    triangle.vertices[2].texCoords = glm::vec2(0.5f, 0.25f);
    triangle.indices = {0, 1, 2};
    triangle.materialIndex = 1;
    model.meshes.push_back(triangle);
    // A mesh with no vertices and no indices must survive the trip as well, and keep its place in
    // the list.
    ImportedMesh empty;
    empty.materialIndex = 7; // past the materials: the model draw gives it none
    model.meshes.push_back(empty);
    ImportedMaterial bark;
    bark.diffuseTexture = "bark.png";
    bark.normalTexture = "textures\\bark-normals.png";
    // The last material written. Its normal map stays unset, so the payload ends with that map's 5
    // bytes and the colour's 12.
    ImportedMaterial plain;
    plain.specularTexture = "";
    plain.diffuseColor = glm::vec3(0.8f, 0.1f, 0.2f);
    model.materials = {bark, plain};
    return model;
}

// The bytes of two models must be equal for their meshes to be: a Vertex has no padding.
void expectSameModels(const ImportedModel& actual, const ImportedModel& expected)
{
    // Compared first and without stopping, so a refusal's text shows in the output even when the
    // mesh counts differ too.
    EXPECT_EQ(actual.error, expected.error);
    // ASSERT leaves this function, not the calling test, and keeps the loop below from indexing
    // past the shorter list.
    ASSERT_EQ(actual.meshes.size(), expected.meshes.size());
    for (size_t i = 0; i < expected.meshes.size(); ++i) {
        const ImportedMesh& a = actual.meshes[i];
        const ImportedMesh& e = expected.meshes[i];
        ASSERT_EQ(a.vertices.size(), e.vertices.size()) << "mesh " << i;
        // An empty vector's data() may be null, which memcmp must not be given even for zero
        // bytes. The ASSERT on the sizes above keeps the comparison inside both arrays.
        EXPECT_TRUE(e.vertices.empty() ||
                    std::memcmp(a.vertices.data(), e.vertices.data(), e.vertices.size() * sizeof(Vertex)) == 0)
            << "mesh " << i;
        EXPECT_EQ(a.indices, e.indices) << "mesh " << i;
        EXPECT_EQ(a.materialIndex, e.materialIndex) << "mesh " << i;
    }
    ASSERT_EQ(actual.materials.size(), expected.materials.size());
    for (size_t i = 0; i < expected.materials.size(); ++i) {
        const ImportedMaterial& a = actual.materials[i];
        const ImportedMaterial& e = expected.materials[i];
        EXPECT_EQ(a.diffuseTexture, e.diffuseTexture) << "material " << i;
        EXPECT_EQ(a.specularTexture, e.specularTexture) << "material " << i;
        EXPECT_EQ(a.normalTexture, e.normalTexture) << "material " << i;
        // Comparing bytes asks for the very same floats: 0.0 and -0.0 differ here, while a NaN
        // matches its own copy.
        EXPECT_EQ(std::memcmp(&a.diffuseColor, &e.diffuseColor, sizeof(glm::vec3)), 0) << "material " << i;
    }
}

// Joins the pieces handed to the sink into one string, header first. EXPECT is used because the
// ASSERT macros cannot return from a function that gives back a value.
std::string encodeImportAnswer(const ImportedModel& model)
{
    std::string answer;
    EXPECT_TRUE(writeImportAnswer(model, [&answer](const char* bytes, size_t size) {
        answer.append(bytes, size);
        return true;
    }));
    return answer;
}

// Reads the payload in pieces of the sizes the reader asks for, as from the pipe.
std::string decodeImportAnswerPayload(const std::string& payload, ImportedModel& model)
{
    // Lives outside the reader callback and is captured by reference, so each read goes on where
    // the last one stopped.
    size_t position = 0;
    return readImportAnswerPayload(
        payload.size(),
        [&payload, &position](char* destination, size_t size) {
            EXPECT_LE(position + size, payload.size()) << "a read past the payload";
            // copy() shortens a read that crosses the end and throws std::out_of_range once
            // position lies beyond it, so a reader that asks for too much cannot touch foreign
            // memory.
            payload.copy(destination, size, position);
            position += size;
            // An empty string tells the reader that the bytes arrived; other text is a fault that
            // it passes on to its caller.
            return std::string();
        },
        model);
}

// The payload of an answer, after checking its header.
std::string payloadOf(const std::string& answer)
{
    // The size announced in the header must be exactly the number of bytes that follow it, since a
    // reader on a pipe has no other sign of where the answer ends.
    EXPECT_EQ(importAnswerPayloadSize(answer.substr(0, importAnswerHeaderSize)),
              answer.size() - importAnswerHeaderSize);
    // substr() throws when the answer is shorter than a header, which ends the test instead of
    // giving back a wrong payload.
    return answer.substr(importAnswerHeaderSize);
}

TEST(ModelImportAnswerTest, MeshesAndRefusalsComeBackAsSent)
{
    ImportedModel refused;
    refused.error = "Unable to open file \"x.dae\".";
    // Arrays this large pass between the pipe and the mesh vectors directly, the rest in pieces.
    ImportedModel large = twoMeshes();
    // Fills the mesh that was empty: 5000 vertices of 32 bytes are 160000 bytes, and the 30000
    // indices below add 120000.
    large.meshes[1].vertices.resize(5000);
    for (size_t i = 0; i < large.meshes[1].vertices.size(); ++i)
        large.meshes[1].vertices[i].position.x = float(i);
    // 30000 indices are 10000 whole triangles, and 4999 is the highest index that 5000 vertices
    // allow, so the reader's checks on both must let it pass.
    large.meshes[1].indices.assign(30000, 4999);
    // A default ImportedModel is a case of its own: no error and no meshes must come back as an
    // empty success, not as a refusal.
    for (const ImportedModel& sent : {twoMeshes(), refused, ImportedModel(), large}) {
        ImportedModel received;
        // The reader has to overwrite an earlier error; if it left this text, the comparison with
        // the sent model would fail.
        received.error = "left over";
        EXPECT_EQ(decodeImportAnswerPayload(payloadOf(encodeImportAnswer(sent)), received), "");
        expectSameModels(received, sent);
    }
}

TEST(ModelImportAnswerTest, FaultsOfThePipeComeBackAsTheyAre)
{
    // A sink that takes no bytes must make the write report failure.
    EXPECT_FALSE(writeImportAnswer(twoMeshes(), [](const char*, size_t) { return false; }));
    const std::string payload = payloadOf(encodeImportAnswer(twoMeshes()));
    // Counts the calls to show that the first failed read ends the reading; a second call would
    // wait on a pipe whose other end has gone.
    size_t reads = 0;
    ImportedModel model;
    const std::string fault = readImportAnswerPayload(
        payload.size(),
        [&reads](char*, size_t) {
            ++reads;
            return std::string("the importer ended on signal 9 (Killed)");
        },
        model);
    EXPECT_EQ(fault, "the importer ended on signal 9 (Killed)");
    EXPECT_EQ(reads, 1u);
    EXPECT_TRUE(model.meshes.empty() && model.materials.empty());
}

TEST(ModelImportAnswerTest, HeaderIsRecognised)
{
    // Taken from a real answer, so the header is right in all but the one respect that each check
    // below changes.
    const std::string header = encodeImportAnswer(twoMeshes()).substr(0, importAnswerHeaderSize);
    // Zero is the result for an unrecognised header, so the real one has to give something else
    // for the checks below to mean anything.
    EXPECT_GT(importAnswerPayloadSize(header), 0u);
    std::string otherMagic = header;
    otherMagic[0] = 'X';
    EXPECT_EQ(importAnswerPayloadSize(otherMagic), 0u);
    // Dropping the first byte makes the header one byte too short and also shifts the rest of it.
    EXPECT_EQ(importAnswerPayloadSize(header.substr(1)), 0u);
}

TEST(ModelImportAnswerTest, MalformedPayloadsAreRefusedAndLeaveNoMeshes)
{
    const std::string good = payloadOf(encodeImportAnswer(twoMeshes()));
    // Offsets into the payload of twoMeshes(): the kind (1 byte), the mesh count (4), then the
    // first mesh's vertex count (4) and its 3 vertices (96), its index count (4) and indices (12);
    // the last bytes are the last material's normal map (absent: 1 + 4) and colour (12).
    const size_t meshCountAt = 1;
    // 1 byte of kind and 4 of mesh count come before it.
    const size_t vertexCountAt = 5;
    // With 32 bytes to a Vertex this is 5 + 4 + 96 = 105, which puts the first index at 109.
    const size_t indexCountAt = vertexCountAt + 4 + 3 * sizeof(Vertex);
    const size_t firstIndexAt = indexCountAt + 4;
    // Overwrites four bytes of a copy and keeps the length, so the number alone is wrong. The
    // offsets are odd, so the value goes in through memcpy and not through a uint32_t pointer.
    const auto withNumber = [&good](size_t at, uint32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, sizeof(value));
        return bytes;
    };
    const auto withByte = [&good](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::string payload;
        // Part of the expected message; the loop searches for it within the whole fault.
        const char* fault;
    };
    // The cuts fall inside a field. Keeping 55 bytes leaves 46 of the 96 vertex bytes; dropping 14
    // leaves 3 of the normal map's 5; dropping 5 leaves 7 of the colour's 12. The byte 17 from the
    // end is the normal map's presence mark. An index count of 1 << 30 needs 2^32 bytes, which a
    // 32-bit size would wrap to 0. The last case passes its length because a string built from the
    // literal alone would stop at the first zero byte.
    const std::vector<Case> cases = {
        {"empty", "", "the answer's kind runs past the end of the answer"},
        {"unknown kind", "\x07", "the answer's kind is 7"},
        {"cut inside the vertices", good.substr(0, vertexCountAt + 50), "a mesh's vertices runs past the end"},
        {"cut inside a material", good.substr(0, good.size() - 14), "a normal map name runs past the end"},
        {"cut inside a colour", good.substr(0, good.size() - 5), "a diffuse colour runs past the end"},
        {"a texture name neither present nor absent", withByte(good.size() - 17, 2),
         "a normal map name is neither present nor absent"},
        {"more meshes than sent", withNumber(meshCountAt, 3), "runs past the end of the answer"},
        {"a vertex count past the bytes", withNumber(vertexCountAt, 0xffffffffu), "a mesh's vertices runs past"},
        {"an index count past the bytes", withNumber(indexCountAt, 1u << 30), "a mesh's indices runs past"},
        {"an index past the vertices", withNumber(firstIndexAt, 3), "an index names a vertex the mesh does not have"},
        {"bytes after the last material", good + "x", "bytes follow the last material"},
        {"a refusal without a reason", std::string("\0\0\0\0\0", 5), "a refusal without a reason"},
    };
    for (const Case& entry : cases) {
        ImportedModel model;
        const std::string fault = decodeImportAnswerPayload(entry.payload, model);
        EXPECT_NE(fault.find(entry.fault), std::string::npos) << entry.name << ": " << fault;
        // A fault found late, such as the extra byte after the last material, must also discard
        // the meshes read before it.
        EXPECT_TRUE(model.meshes.empty() && model.materials.empty()) << entry.name;
    }

    // Indices that are not whole triangles: the last index dropped, the counts kept consistent.
    ImportedModel partial = twoMeshes();
    // The encoder then writes a count of 2, so the payload is well formed and fails on the
    // triangle rule alone.
    partial.meshes[0].indices.pop_back();
    ImportedModel model;
    EXPECT_EQ(decodeImportAnswerPayload(payloadOf(encodeImportAnswer(partial)), model),
              "a mesh's indices are not whole triangles");
}

const std::vector<std::string> shippedModels = {"data/models/sphere.dae", "data/models/island/island.dae",
                                                "data/models/campfire/campfire.dae", "data/models/water/water.dae",
                                                "data/models/eagle/eagle.dae"};

class ShippedModelTest : public testing::TestWithParam<std::string> {};

TEST_P(ShippedModelTest, HelperGivesTheMeshesOfTheImportInThisProcess)
{
    const ImportedModel inHelper = importModelInHelper(GetParam());
    const ImportedModel here = importModel(GetParam());
    // Without this check and the next, two equal refusals or two empty models would pass the
    // comparison.
    ASSERT_EQ(here.error, "");
    ASSERT_FALSE(here.meshes.empty());
    expectSameModels(inHelper, here);
}

INSTANTIATE_TEST_SUITE_P(ImporterHelper, ShippedModelTest, testing::ValuesIn(shippedModels),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names take letters, digits and underscores and must be unique,
                             // so a model added to the list needs a file stem of that kind that no
                             // other entry has.
                             return std::filesystem::path(info.param).stem().string();
                         });

// Files on which the importer itself crashes; the program never imports them in its own process.
std::vector<std::string> importerCrashes()
{
    std::vector<std::string> files;
    // The folder is listed while the tests are registered, so a file added there becomes a test
    // without a change here, and a missing folder throws before a test runs.
    for (const auto& entry : std::filesystem::directory_iterator(repositoryPath("tests/fixtures/importer-crashes")))
        files.push_back(entry.path().string());
    // directory_iterator gives no fixed order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

class ImporterCrashTest : public testing::TestWithParam<std::string> {};

TEST_P(ImporterCrashTest, IsARefusalAndTheNextImportWorks)
{
    // One helper serves both: the crash ends it, and the next import starts another.
    expectSameModels(importModelInHelper("data/models/water/water.dae"), importModel("data/models/water/water.dae"));
    const ImportedModel crashed = importModelInHelper(GetParam());
    EXPECT_TRUE(crashed.meshes.empty());
    // The zipped Collada file (made of a generated one with an empty image reference, which the
    // checks of the plain text never see) aborts in one of the importer's assertions, which says
    // why on standard error first; the others crash without a word.
    if (std::filesystem::path(GetParam()).extension() == ".zae")
        EXPECT_EQ(crashed.error.rfind("the importer ended on signal 6 (Aborted): ai_assert failure in ", 0), 0u)
            << crashed.error;
    else
        EXPECT_EQ(crashed.error, "the importer ended on signal 11 (Segmentation fault)");
    expectSameModels(importModelInHelper("data/models/water/water.dae"), importModel("data/models/water/water.dae"));
}

INSTANTIATE_TEST_SUITE_P(ImporterHelper, ImporterCrashTest, testing::ValuesIn(importerCrashes()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             // A hyphen is not allowed in a test name. Two files that differ just
                             // in '-' and '_' would get the same name.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ImporterHelperTest, ReportsTheImportersRefusal)
{
    const ImportedModel missing = importModelInHelper("data/models/no-such-model.dae");
    EXPECT_EQ(missing.error, importModel("data/models/no-such-model.dae").error);
    // Guards the comparison above, which two empty errors would also satisfy.
    EXPECT_NE(missing.error, "");
}

} // namespace
