#pragma once

#include <string>

// The file's bytes in one read (a model's text runs to megabytes); empty when it cannot be read.
std::string wholeFile(const std::string& path);
