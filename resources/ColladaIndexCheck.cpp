#include "resources/ColladaIndexCheck.h"

#include <array>
#include <cctype>

namespace {

const std::array<const char*, 5> indexListElements = {"p", "vcount", "v", "h", "int_array"};

bool isIndexListElement(const std::string& name)
{
    for (const char* element : indexListElements)
        if (name == element)
            return true;
    return false;
}

// Only the separators the importer's number reader skips: a form feed or vertical tab between
// two numbers makes it loop as letters do.
bool isWholeNumberText(const std::string& text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c) && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '-' && c != '+')
            return false;
    }
    return true;
}

} // namespace

std::string findMalformedColladaIndexList(const std::string& colladaText)
{
    // Other formats go to the importer unchecked.
    if (colladaText.find("<COLLADA") == std::string::npos)
        return "";
    for (size_t open = colladaText.find('<'); open != std::string::npos; open = colladaText.find('<', open + 1)) {
        size_t nameEnd = open + 1;
        while (nameEnd < colladaText.size() &&
               (std::isalnum(static_cast<unsigned char>(colladaText[nameEnd])) || colladaText[nameEnd] == '_'))
            ++nameEnd;
        const std::string name = colladaText.substr(open + 1, nameEnd - open - 1);
        if (!isIndexListElement(name))
            continue;
        const size_t tagEnd = colladaText.find('>', nameEnd);
        if (tagEnd == std::string::npos)
            break;
        // Another character after the name makes it a different element (<polylist>, <visual_scene>).
        const unsigned char next = static_cast<unsigned char>(colladaText[nameEnd]);
        if ((next != '>' && !std::isspace(next)) || colladaText[tagEnd - 1] == '/')
            continue;
        const size_t contentEnd = colladaText.find('<', tagEnd);
        if (!isWholeNumberText(colladaText, tagEnd + 1,
                               contentEnd == std::string::npos ? colladaText.size() : contentEnd))
            return "<" + name + "> element holds something other than whole numbers.";
        if (contentEnd == std::string::npos)
            break;
        open = contentEnd - 1;
    }
    return "";
}
