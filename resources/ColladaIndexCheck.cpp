#include "resources/ColladaIndexCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

const std::array<const char*, 5> indexListElements = {"p", "vcount", "v", "h", "int_array"};

bool isIndexListElement(std::string_view name)
{
    for (const char* element : indexListElements)
        if (name == element)
            return true;
    return false;
}

// Only the separators the importer's number reader skips: a form feed or vertical tab between
// two numbers makes it loop as letters do.
bool isWholeNumberText(std::string_view text)
{
    for (const char character : text) {
        const auto c = static_cast<unsigned char>(character);
        if (!std::isdigit(c) && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '-' && c != '+')
            return false;
    }
    return true;
}

// Markup that is not an element: the reader skips comments and processing instructions, and
// takes a CDATA section's content as text.
struct Markup {
    std::string_view opening;
    std::string_view closing;
};
constexpr Markup comment = {"<!--", "-->"};
constexpr Markup processingInstruction = {"<?", "?>"};
constexpr Markup characterData = {"<![CDATA[", "]]>"};
constexpr std::array<Markup, 3> markupThatIsNoElement = {comment, processingInstruction, characterData};

bool startsAt(std::string_view text, size_t at, const Markup& markup)
{
    return text.compare(at, markup.opening.size(), markup.opening) == 0;
}

// What lies inside the markup opened at `at`, and where the markup ends: just past its closing,
// or at the end of the text when it is never closed.
struct MarkupSpan {
    std::string_view content;
    size_t end;
};

MarkupSpan spanOf(std::string_view text, size_t at, const Markup& markup)
{
    const size_t begin = at + markup.opening.size();
    const size_t closing = text.find(markup.closing, begin);
    if (closing == std::string_view::npos)
        return {text.substr(begin), text.size()};
    return {text.substr(begin, closing - begin), closing + markup.closing.size()};
}

// Checks the text of the element whose start tag ends just before `at`: plain text and CDATA
// up to its first child or end tag, comments and processing instructions left out. Returns
// where its content ends, or npos when it holds anything but whole numbers.
size_t pastWholeNumberContent(std::string_view text, size_t at)
{
    while (at < text.size()) {
        const size_t open = text.find('<', at);
        if (!isWholeNumberText(text.substr(at, open - at)))
            return std::string_view::npos;
        if (open == std::string_view::npos)
            return text.size();
        if (startsAt(text, open, characterData)) {
            const MarkupSpan section = spanOf(text, open, characterData);
            if (!isWholeNumberText(section.content))
                return std::string_view::npos;
            at = section.end;
        } else if (startsAt(text, open, comment)) {
            at = spanOf(text, open, comment).end;
        } else if (startsAt(text, open, processingInstruction)) {
            at = spanOf(text, open, processingInstruction).end;
        } else {
            return open;
        }
    }
    return at;
}

} // namespace

std::string findMalformedColladaIndexList(const std::string& colladaText)
{
    // Other formats go to the importer unchecked.
    if (colladaText.find("<COLLADA") == std::string::npos)
        return "";
    const std::string_view text = colladaText;
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open)) {
        const auto markup = std::find_if(markupThatIsNoElement.begin(), markupThatIsNoElement.end(),
                                         [&](const Markup& candidate) { return startsAt(text, open, candidate); });
        if (markup != markupThatIsNoElement.end()) {
            open = spanOf(text, open, *markup).end;
            continue;
        }
        size_t nameEnd = open + 1;
        while (nameEnd < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_'))
            ++nameEnd;
        const std::string_view name = text.substr(open + 1, nameEnd - open - 1);
        const size_t tagEnd = text.find('>', nameEnd);
        if (tagEnd == std::string_view::npos)
            break;
        open = tagEnd + 1;
        // Another character after the name makes it a different element (<polylist>, <visual_scene>).
        const auto next = static_cast<unsigned char>(text[nameEnd]);
        if (!isIndexListElement(name) || (next != '>' && !std::isspace(next)) || text[tagEnd - 1] == '/')
            continue;
        open = pastWholeNumberContent(text, open);
        if (open == std::string_view::npos)
            return "<" + std::string(name) + "> element holds something other than whole numbers.";
    }
    return "";
}
