#pragma once

#include <string>

// The importer loops without end, asking for ever more memory, on a Collada index list (<p>,
// <vcount>, <v>, <h>, <int_array>) that holds anything but whole numbers between spaces, tabs
// and line ends. Collada text is checked here first; text that is not Collada passes. Returns an
// empty string when every index list holds only whole numbers, otherwise the reason, naming the
// first offending element.
std::string findMalformedColladaIndexList(const std::string& colladaText);
