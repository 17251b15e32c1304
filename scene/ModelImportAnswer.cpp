/*
 * Turns an imported model into a flat run of bytes and back, so that it can cross from one process
 * to another. Writing walks the model twice through the same routine, once into a counting sink to
 * learn the length that the header must state and once into the caller's sink. Reading takes the
 * fields in exactly the order they were written, so a change to one side needs the same change on
 * the other. Both directions gather small fields in a buffer and move long arrays directly, and
 * both remember their first failure, so callers check once at the end.
 */
#include "scene/ModelImportAnswer.h"

#include <algorithm>
#include <cstring>

namespace {

// Arrays this long go to the sink or come from the source directly; shorter pieces are gathered
// into one, so that a model of many small meshes costs few system calls.
constexpr size_t directArrayBytes = size_t(64) << 10;

// Small fields collect in memory and leave only when a long array or flush() pushes them out. The
// writer's user must therefore finish with flush(), or the tail of the answer is lost.
class AnswerWriter {
public:
    explicit AnswerWriter(const AnswerSink& sink) : sink(sink) {}

    // Writes the value's own memory, in the machine's byte order and layout, so both ends must
    // agree on the type's size and layout.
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
    // The text follows even when the value is absent, as a zero length, so the reader can take
    // both fields unconditionally. An absent name costs 1 + 4 = 5 bytes, and a present but empty
    // one differs from it only in the flag.
    void optionalText(const std::optional<std::string>& value)
    {
        number(static_cast<uint8_t>(value.has_value()));
        text(value.value_or(""));
    }
    template <typename Element>
    void array(const std::vector<Element>& values)
    {
        number(static_cast<uint32_t>(values.size()));
        const size_t size = values.size() * sizeof(Element);
        if (size < directArrayBytes) {
            bytes(values.data(), size);
        } else {
            // What was gathered earlier, this array's count included, must reach the sink before
            // the elements do.
            flush();
            give(reinterpret_cast<const char*>(values.data()), size);
        }
    }
    void bytes(const void* data, size_t size)
    {
        if (size > 0)
            gathered.append(static_cast<const char*>(data), size);
    }
    // False when the sink stopped taking bytes.
    bool flush()
    {
        give(gathered.data(), gathered.size());
        gathered.clear();
        return taken;
    }

private:
    void give(const char* data, size_t size)
    {
        // Once the sink has refused, it is not called again, so no later piece can follow a gap.
        if (taken && size > 0)
            taken = sink(data, size);
    }

    // Held by reference: the sink must outlive the writer.
    const AnswerSink& sink;
    std::string gathered;
    bool taken = true;
};

// Every read is checked against the payload's bytes left; the first that does not fit, or that
// the source cannot fill, names the fault and stops all further reads.
class AnswerReader {
public:
    AnswerReader(uint64_t payloadSize, const AnswerSource& source) : source(source), unread(payloadSize) {}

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
        // The length is checked before the string grows, so a false length cannot cause an
        // allocation larger than the bytes left.
        if (fits(size, what)) {
            value.resize(size);
            bytes(value.data(), size, what);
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
        // The product is taken in 64 bits: 0x40000000 four-byte indices would wrap to 0 in 32 bits
        // and pass the check.
        if (fits(uint64_t(count) * sizeof(Element), what)) {
            values.resize(count);
            bytes(values.data(), count * sizeof(Element), what);
        }
        return values;
    }
    void fail(const std::string& fault)
    {
        // Later faults are mostly consequences of the first, so the first is the one kept.
        if (error.empty())
            error = fault;
    }
    bool atEnd() const { return left() == 0; }

    std::string error;

private:
    uint64_t left() const { return (gathered.size() - gatheredAt) + unread; }
    bool fits(uint64_t size, const char* what)
    {
        if (error.empty() && size > left())
            fail(std::string(what) + " runs past the end of the answer");
        return error.empty();
    }
    void bytes(void* destination, size_t size, const char* what)
    {
        // An empty array has no storage to copy into.
        if (size == 0 || !fits(size, what))
            return;
        auto* out = static_cast<char*>(destination);
        // Bytes read ahead come first in the stream, so they are used up before the source is
        // asked for more.
        const size_t fromGathered = std::min(size, gathered.size() - gatheredAt);
        std::memcpy(out, gathered.data() + gatheredAt, fromGathered);
        gatheredAt += fromGathered;
        out += fromGathered;
        size -= fromGathered;
        if (size >= directArrayBytes) {
            take(out, size);
        } else if (size > 0) {
            // The buffer is empty by now and is refilled, but never beyond the payload. With 40
            // bytes gathered and 60 unread, a read of 70 takes the 40, refills with 60, copies 30
            // and leaves gatheredAt at 30. The earlier fits() check ensures that the refill covers
            // the rest.
            gathered.resize(static_cast<size_t>(std::min<uint64_t>(unread, directArrayBytes)));
            gatheredAt = 0;
            take(gathered.data(), gathered.size());
            std::memcpy(out, gathered.data(), size);
            gatheredAt = size;
        }
    }
    void take(char* destination, size_t size)
    {
        unread -= size;
        // A source that succeeds returns an empty string, which leaves the error empty.
        if (error.empty())
            fail(source(destination, size));
    }

    const AnswerSource& source;
    uint64_t unread;
    // Bytes taken from the source ahead of the reads that want them.
    std::string gathered;
    size_t gatheredAt = 0;
};

constexpr uint8_t answerImported = 1;
constexpr uint8_t answerRefused = 0;

// Must give the same bytes on both passes, since the first one's total becomes the header's
// length. A model with an error is written as its reason alone, without meshes or materials.
void writePayload(const ImportedModel& model, AnswerWriter& answer)
{
    if (!model.error.empty()) {
        answer.number(answerRefused);
        answer.text(model.error);
        return;
    }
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

} // namespace

bool writeImportAnswer(const ImportedModel& model, const AnswerSink& sink)
{
    // The header states the payload's length: a first pass counts it without copying anything.
    uint64_t payloadSize = 0;
    const AnswerSink count = [&payloadSize](const char*, size_t size) {
        payloadSize += size;
        return true;
    };
    AnswerWriter counter(count);
    writePayload(model, counter);
    // Without this the fields still gathered would be missing from the count.
    counter.flush();

    AnswerWriter answer(sink);
    answer.bytes(importAnswerMagic, sizeof(importAnswerMagic));
    answer.number(payloadSize);
    writePayload(model, answer);
    return answer.flush();
}

uint64_t importAnswerPayloadSize(std::string_view header)
{
    // Zero is free to mean a bad header because a written payload holds at least its kind byte.
    if (header.size() != importAnswerHeaderSize ||
        header.substr(0, sizeof(importAnswerMagic)) != std::string_view(importAnswerMagic, sizeof(importAnswerMagic)))
        return 0;
    uint64_t size = 0;
    // Copied rather than cast, as the header's bytes need not be aligned for a 64-bit number.
    std::memcpy(&size, header.data() + sizeof(importAnswerMagic), sizeof(size));
    return size;
}

std::string readImportAnswerPayload(uint64_t payloadSize, const AnswerSource& source, ImportedModel& model)
{
    model = ImportedModel();
    AnswerReader reader(payloadSize, source);
    const auto kind = reader.number<uint8_t>("the answer's kind");
    if (kind == answerRefused) {
        model.error = reader.text("the refusal");
        if (model.error.empty())
            reader.fail("a refusal without a reason");
    } else if (kind == answerImported) {
        const auto meshCount = reader.number<uint32_t>("the mesh count");
        // The count is not used to reserve memory. A false one ends at the first read that does
        // not fit, since each mesh takes at least 12 bytes.
        for (uint32_t i = 0; i < meshCount && reader.error.empty(); ++i) {
            ImportedMesh mesh;
            mesh.vertices = reader.array<Vertex>("a mesh's vertices");
            mesh.indices = reader.array<GLuint>("a mesh's indices");
            // Not compared with the materials, which are read later; an index past them is
            // allowed.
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
    // Meshes read before the fault are dropped too, so the caller never sees part of a model.
    if (!reader.error.empty())
        model = ImportedModel();
    return reader.error;
}
