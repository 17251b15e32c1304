#pragma once

#include <string>

// Collada text checked before the importer sees it, for constructs on which the importer fails
// worse than with a message.

// The importer loops without end, asking for ever more memory, on a Collada index list (<p>,
// <vcount>, <v>, <h>, <int_array>) that holds anything but whole numbers between spaces, tabs
// and line ends. Collada text is checked here first; text that is not Collada passes. Returns an
// empty string when every index list holds only whole numbers, otherwise the reason, naming the
// first offending element.
std::string findMalformedColladaIndexList(const std::string& colladaText);

// The importer reads through a null pointer when an array (<float_array>, <Name_array>, ...)
// holds values, or is one empty tag, while its count reads as 0 (missing, 0, or not beginning
// with a number). Returns an empty string when no array is such, otherwise the reason, naming
// the first. Text that is not Collada passes.
std::string findColladaArrayWithoutCount(const std::string& colladaText);

// The name an empty image reference is given, which the import then drops.
inline constexpr const char* emptyImageReferenceStandIn = "(empty image reference)";

// The importer aborts on an <image> whose <init_from> holds no text of its own but white space
// (an empty element, a space, or only the later form's <ref>). Gives each such reference the stand-in name, so that the
// model loads without that image; returns whether the text changed. Text that is not Collada is left as it is.
bool nameEmptyImageReferences(std::string& colladaText);
