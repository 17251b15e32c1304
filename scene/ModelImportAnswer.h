#pragma once

#include "scene/ModelImport.h"

#include <cstdint>
#include <string>
#include <string_view>

// The answer the importer helper writes for one model: a fixed header (a magic text and the
// payload's length), then the payload: the refusal, or the meshes (vertices, indices, material
// index) and the materials (texture names, diffuse colour), each array after its count. Every
// count is checked against the bytes that follow it when the answer is read back.
constexpr char importAnswerMagic[8] = {'V', 'E', 'L', 'D', 'M', 'D', 'L', '1'};
constexpr size_t importAnswerHeaderSize = sizeof(importAnswerMagic) + sizeof(uint64_t);
std::string encodeImportAnswer(const ImportedModel& model);
// The payload's length from a header, or 0 when the header is not one of ours.
uint64_t importAnswerPayloadSize(std::string_view header);
// Reads a payload back into `model`; returns an empty string, or what is wrong with the bytes
// (and leaves `model` empty).
std::string decodeImportAnswerPayload(std::string_view payload, ImportedModel& model);
