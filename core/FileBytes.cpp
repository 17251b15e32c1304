/*
 * Reads a whole file into a string sized beforehand.
 */
#include "core/FileBytes.h"

#include <fstream>

std::string wholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file opens at its end, so the position is its size; after a failed open it is -1.
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return "";
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0);
    file.read(bytes.data(), size);
    // Cuts off the zero bytes left over if fewer bytes arrived than the size promised.
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}
