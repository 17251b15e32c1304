#include "resources/ColladaPreCheck.h"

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

// A tag from its '<' on: the element's name, whether it is an end tag or closes itself, and
// where it ends (just past its '>', or npos when it is never closed).
struct Tag {
    std::string_view name;
    bool closing = false;
    bool empty = false;
    size_t end = std::string_view::npos;
};

Tag tagAt(std::string_view text, size_t open)
{
    Tag tag;
    size_t nameStart = open + 1;
    if (nameStart < text.size() && text[nameStart] == '/') {
        tag.closing = true;
        ++nameStart;
    }
    size_t nameEnd = nameStart;
    while (nameEnd < text.size() && (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_'))
        ++nameEnd;
    tag.name = text.substr(nameStart, nameEnd - nameStart);
    const size_t tagEnd = text.find('>', nameEnd);
    if (tagEnd == std::string_view::npos)
        return tag;
    // Another character after the name makes it a different element (<polylist>, <image_source>).
    const auto next = static_cast<unsigned char>(text[nameEnd]);
    if (next != '>' && next != '/' && !std::isspace(next))
        tag.name = {};
    tag.empty = text[tagEnd - 1] == '/';
    tag.end = tagEnd + 1;
    return tag;
}

bool isWhiteSpace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Calls `visit` with the position and the tag of each element tag (start, end or empty) in order,
// passing over comments, processing instructions and character data. `visit` may change the
// text; it returns where the scan goes on, npos to stop. The scan also stops at a tag never closed.
template <typename Visit>
void forEachElementTag(const std::string& text, Visit visit)
{
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open)) {
        const std::string_view view = text;
        const auto markup = std::find_if(markupThatIsNoElement.begin(), markupThatIsNoElement.end(),
                                         [&](const Markup& candidate) { return startsAt(view, open, candidate); });
        if (markup != markupThatIsNoElement.end()) {
            open = spanOf(view, open, *markup).end;
            continue;
        }
        const Tag tag = tagAt(view, open);
        if (tag.end == std::string_view::npos)
            return;
        open = visit(open, tag);
        if (open == std::string::npos)
            return;
    }
}

// Gives the <init_from> whose start tag begins at `open` the stand-in as its text when its text
// before any child element is white space only: the importer takes that text alone, so a name in
// a child (the later form's <ref>) does not help it either. Text in character data, or after a
// comment, is left to the importer. Returns where the scan goes on; sets `named` when it named one.
size_t nameIfEmpty(std::string& text, size_t open, bool& named)
{
    const Tag tag = tagAt(text, open);
    if (tag.end == std::string_view::npos)
        return text.size();
    if (tag.empty) {
        const size_t slash = tag.end - 2;
        text.replace(slash, tag.end - slash, std::string(">") + emptyImageReferenceStandIn + "</init_from>");
        named = true;
        return open + 1;
    }
    const size_t next = text.find('<', tag.end);
    const bool childOrEnd =
        next != std::string::npos && next + 1 < text.size() && text[next + 1] != '!' && text[next + 1] != '?';
    if (!childOrEnd || !isWhiteSpace(std::string_view(text).substr(tag.end, next - tag.end)))
        return tag.end;
    text.replace(tag.end, next - tag.end, emptyImageReferenceStandIn);
    named = true;
    return tag.end;
}

// The count attribute of the tag from `open` to `end` as the importer reads it: the digits it
// begins with after white space, 0 when there are none or it is missing.
unsigned long long countAttribute(std::string_view text, size_t open, size_t end)
{
    const std::string_view tag = text.substr(open, end - open);
    for (size_t at = tag.find("count"); at != std::string_view::npos; at = tag.find("count", at + 1)) {
        if (!std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        size_t value = tag.find_first_not_of(" \t\r\n", at + 5);
        if (value == std::string_view::npos || tag[value] != '=')
            continue;
        value = tag.find_first_not_of(" \t\r\n", value + 1);
        if (value == std::string_view::npos || (tag[value] != '"' && tag[value] != '\''))
            continue;
        size_t digit = tag.find_first_not_of(" \t\r\n", value + 1);
        unsigned long long count = 0;
        for (; digit < tag.size() && std::isdigit(static_cast<unsigned char>(tag[digit])); ++digit)
            count = std::min<unsigned long long>(count * 10 + static_cast<unsigned>(tag[digit] - '0'), 1ull << 40);
        return count;
    }
    return 0;
}

} // namespace

std::string findColladaArrayWithoutCount(const std::string& colladaText)
{
    if (colladaText.find("<COLLADA") == std::string::npos)
        return "";
    const std::string_view text = colladaText;
    const std::string_view arraySuffix = "_array";
    std::string reason;
    forEachElementTag(colladaText, [&](size_t open, const Tag& tag) {
        const bool isArray = !tag.closing && tag.name.size() > arraySuffix.size() &&
                             tag.name.substr(tag.name.size() - arraySuffix.size()) == arraySuffix;
        if (!isArray || countAttribute(text, open, tag.end) != 0)
            return tag.end;
        const size_t contentEnd = text.find('<', tag.end);
        if (!tag.empty && isWhiteSpace(text.substr(tag.end, contentEnd - tag.end)))
            return tag.end;
        reason = "<" + std::string(tag.name) + "> element holds values but its count is not a number above 0.";
        return std::string::npos;
    });
    return reason;
}

bool nameEmptyImageReferences(std::string& colladaText)
{
    if (colladaText.find("<COLLADA") == std::string::npos)
        return false;
    bool named = false;
    bool insideImage = false;
    forEachElementTag(colladaText, [&](size_t open, const Tag& tag) {
        if (tag.name == "image" && !tag.empty)
            insideImage = !tag.closing;
        if (insideImage && !tag.closing && tag.name == "init_from")
            return nameIfEmpty(colladaText, open, named);
        return tag.end;
    });
    return named;
}

std::string findMalformedColladaIndexList(const std::string& colladaText)
{
    // Other formats go to the importer unchecked.
    if (colladaText.find("<COLLADA") == std::string::npos)
        return "";
    const std::string_view text = colladaText;
    std::string reason;
    forEachElementTag(colladaText, [&](size_t, const Tag& tag) {
        if (tag.closing || tag.empty || !isIndexListElement(tag.name))
            return tag.end;
        const size_t contentEnd = pastWholeNumberContent(text, tag.end);
        if (contentEnd == std::string_view::npos)
            reason = "<" + std::string(tag.name) + "> element holds something other than whole numbers.";
        return contentEnd;
    });
    return reason;
}
