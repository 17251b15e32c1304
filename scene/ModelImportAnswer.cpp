#include "scene/ModelImportAnswer.h"

#include <algorithm>
#include <cstring>

namespace {

class AnswerWriter {
public:
    explicit AnswerWriter(size_t size) { out.reserve(size); }
    template <typename Number>
    void number(Number value)
    {
        bytes(&value, sizeof(value));
    }
    void text(const std::string& value)
    {
        number(static_cast<uint32_t>(value.size()));
        bytes(value.data(), value.size());
    }
    void optionalText(const std::optional<std::string>& value)
    {
        number(static_cast<uint8_t>(value.has_value()));
        text(value.value_or(""));
    }
    template <typename Element>
    void array(const std::vector<Element>& values)
    {
        number(static_cast<uint32_t>(values.size()));
        bytes(values.data(), values.size() * sizeof(Element));
    }
    void bytes(const void* data, size_t size)
    {
        if (size > 0)
            out.append(static_cast<const char*>(data), size);
    }

    std::string out;
};

// Every read is checked against the bytes left; the first that does not fit names the fault and
// stops all further reads.
class AnswerReader {
public:
    explicit AnswerReader(std::string_view payload) : in(payload) {}

    template <typename Number>
    Number number(const char* what)
    {
        Number value{};
        bytes(&value, sizeof(value), what);
        return value;
    }
    std::string text(const char* what)
    {
        const uint32_t size = number<uint32_t>(what);
        std::string value;
        if (fits(size, what)) {
            value.assign(in.substr(position, size));
            position += size;
        }
        return value;
    }
    std::optional<std::string> optionalText(const char* what)
    {
        const auto present = number<uint8_t>(what);
        std::string value = text(what);
        if (present > 1)
            fail(std::string(what) + " is neither present nor absent");
        return present == 1 ? std::optional<std::string>(std::move(value)) : std::nullopt;
    }
    template <typename Element>
    std::vector<Element> array(const char* what)
    {
        const uint32_t count = number<uint32_t>(what);
        std::vector<Element> values;
        if (fits(uint64_t(count) * sizeof(Element), what)) {
            values.resize(count);
            bytes(values.data(), count * sizeof(Element), what);
        }
        return values;
    }
    void fail(const std::string& fault)
    {
        if (error.empty())
            error = fault;
    }
    bool atEnd() const { return position == in.size(); }

    std::string error;

private:
    bool fits(uint64_t size, const char* what)
    {
        if (error.empty() && size > in.size() - position)
            fail(std::string(what) + " runs past the end of the answer");
        return error.empty();
    }
    void bytes(void* destination, size_t size, const char* what)
    {
        // An empty array has no storage to copy into.
        if (size == 0 || !fits(size, what))
            return;
        std::memcpy(destination, in.data() + position, size);
        position += size;
    }

    std::string_view in;
    size_t position = 0;
};

constexpr uint8_t answerImported = 1;
constexpr uint8_t answerRefused = 0;

} // namespace

std::string encodeImportAnswer(const ImportedModel& model)
{
    // Reserved whole: the island's answer runs to megabytes, and every page is costly to fault in
    // twice.
    constexpr size_t count = sizeof(uint32_t);
    constexpr size_t optionalText = sizeof(uint8_t) + count;
    size_t size = importAnswerHeaderSize + sizeof(uint8_t) + 3 * count + model.error.size();
    for (const ImportedMesh& mesh : model.meshes)
        size += 3 * count + mesh.vertices.size() * sizeof(Vertex) + mesh.indices.size() * sizeof(GLuint);
    for (const ImportedMaterial& material : model.materials)
        size += sizeof(glm::vec3) + 3 * optionalText + material.diffuseTexture.value_or("").size() +
                material.specularTexture.value_or("").size() + material.normalTexture.value_or("").size();
    AnswerWriter answer(size);
    answer.bytes(importAnswerMagic, sizeof(importAnswerMagic));
    answer.number(uint64_t(0)); // the payload's size, written below
    if (!model.error.empty()) {
        answer.number(answerRefused);
        answer.text(model.error);
    } else {
        answer.number(answerImported);
        answer.number(static_cast<uint32_t>(model.meshes.size()));
        for (const ImportedMesh& mesh : model.meshes) {
            answer.array(mesh.vertices);
            answer.array(mesh.indices);
            answer.number(static_cast<uint32_t>(mesh.materialIndex));
        }
        answer.number(static_cast<uint32_t>(model.materials.size()));
        for (const ImportedMaterial& material : model.materials) {
            answer.optionalText(material.diffuseTexture);
            answer.optionalText(material.specularTexture);
            answer.optionalText(material.normalTexture);
            answer.number(material.diffuseColor);
        }
    }
    const uint64_t payloadSize = answer.out.size() - importAnswerHeaderSize;
    std::memcpy(answer.out.data() + sizeof(importAnswerMagic), &payloadSize, sizeof(payloadSize));
    return answer.out;
}

uint64_t importAnswerPayloadSize(std::string_view header)
{
    if (header.size() != importAnswerHeaderSize ||
        header.substr(0, sizeof(importAnswerMagic)) != std::string_view(importAnswerMagic, sizeof(importAnswerMagic)))
        return 0;
    uint64_t size = 0;
    std::memcpy(&size, header.data() + sizeof(importAnswerMagic), sizeof(size));
    return size;
}

std::string decodeImportAnswerPayload(std::string_view payload, ImportedModel& model)
{
    model = ImportedModel();
    AnswerReader reader(payload);
    const auto kind = reader.number<uint8_t>("the answer's kind");
    if (kind == answerRefused) {
        model.error = reader.text("the refusal");
        if (model.error.empty())
            reader.fail("a refusal without a reason");
    } else if (kind == answerImported) {
        const auto meshCount = reader.number<uint32_t>("the mesh count");
        for (uint32_t i = 0; i < meshCount && reader.error.empty(); ++i) {
            ImportedMesh mesh;
            mesh.vertices = reader.array<Vertex>("a mesh's vertices");
            mesh.indices = reader.array<GLuint>("a mesh's indices");
            mesh.materialIndex = reader.number<uint32_t>("a mesh's material");
            if (mesh.indices.size() % 3 != 0)
                reader.fail("a mesh's indices are not whole triangles");
            const size_t vertexCount = mesh.vertices.size();
            if (std::any_of(mesh.indices.begin(), mesh.indices.end(),
                            [vertexCount](GLuint index) { return index >= vertexCount; }))
                reader.fail("an index names a vertex the mesh does not have");
            model.meshes.push_back(std::move(mesh));
        }
        const auto materialCount = reader.number<uint32_t>("the material count");
        for (uint32_t i = 0; i < materialCount && reader.error.empty(); ++i) {
            ImportedMaterial material;
            material.diffuseTexture = reader.optionalText("a diffuse texture name");
            material.specularTexture = reader.optionalText("a specular texture name");
            material.normalTexture = reader.optionalText("a normal map name");
            material.diffuseColor = reader.number<glm::vec3>("a diffuse colour");
            model.materials.push_back(std::move(material));
        }
    } else {
        reader.fail("the answer's kind is " + std::to_string(kind));
    }
    if (reader.error.empty() && !reader.atEnd())
        reader.fail("bytes follow the last material");
    if (!reader.error.empty())
        model = ImportedModel();
    return reader.error;
}
