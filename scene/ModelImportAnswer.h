#pragma once

#include "scene/ModelImport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The answer the importer helper writes for one model: a fixed header (a magic text and the
// payload's length), then the payload: the refusal, or the meshes (vertices, indices, material
// index) and the materials (texture names, diffuse colour), each array after its count. Every
// count is checked against the bytes that follow it when the answer is read back.
constexpr char importAnswerMagic[8] = {'V', 'E', 'L', 'D', 'M', 'D', 'L', '1'};
constexpr size_t importAnswerHeaderSize = sizeof(importAnswerMagic) + sizeof(uint64_t);

// Takes all the bytes, or returns false when it can take no more.
using AnswerSink = std::function<bool(const char* bytes, size_t size)>;
// Fills all `size` bytes, or returns what went wrong.
using AnswerSource = std::function<std::string(char* destination, size_t size)>;

// Writes the whole answer, header first; false when the sink stopped taking bytes. The vertex and
// index arrays go to the sink straight from the model's vectors: the island's answer runs to
// megabytes, and every page of a copy is costly to fault in.
bool writeImportAnswer(const ImportedModel& model, const AnswerSink& sink);
// The payload's length from a header, or 0 when the header is not one of ours.
uint64_t importAnswerPayloadSize(std::string_view header);
// Reads a payload of `payloadSize` bytes from `source` into `model`, the arrays straight into the
// mesh vectors; returns an empty string, or what is wrong with the bytes or the source's fault
// (and leaves `model` empty). Reads nothing past the payload.
std::string readImportAnswerPayload(uint64_t payloadSize, const AnswerSource& source, ImportedModel& model);
