/*
 * Makes the folder with mkdtemp on construction and deletes it on destruction, where errors are
 * dropped.
 */
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "veldrane-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "could not create a temporary directory from " << pattern;
    path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TemporaryDirectory::name() const
{
    return std::filesystem::path(path).filename().string();
}
