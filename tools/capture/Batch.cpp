/*
 * Turns a JSON batch file into named sets of capture options. readBatch first reads the base and
 * each case into a CasePart, which keeps option values as command-line texts, and then replays the
 * base and the case's parts onto a copy of the starting options. Values are tried on scratch
 * options while they are read, so the replay in applyPart can ignore failures. Both "cases" and
 * "cross" end as lists of parts, which lets one loop build either form.
 */
#include "tools/capture/Batch.h"

#include "tools/common/OptionParser.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;
using Pointer = Json::json_pointer;

enum class ValueType { text, number, wholeNumber, texts };

// The key with "--" in front must be an option that addCaseOptions registers, because
// readOptionMember looks it up by that name.
struct CaseOption {
    const char* key;
    ValueType type;
};

// The command-line options a case may carry, by their key in the file (the option without "--").
const CaseOption caseOptions[] = {{"size", ValueType::text},        {"frames", ValueType::wholeNumber},
                                  {"dt", ValueType::number},        {"time", ValueType::number},
                                  {"view", ValueType::text},        {"key", ValueType::texts},
                                  {"wipe", ValueType::wholeNumber}, {"wipe-set", ValueType::texts}};

// One object of the file: the base, a case, or an entry of one list of the cross product.
struct CasePart {
    std::string name;
    std::vector<std::pair<std::string, std::string>> options; // "--time", "25"
    std::vector<SettingChange> settings;
};

// The value as the command line would give it, each text with its place in the file (an element
// of a list has a place of its own); false with what was expected.
bool optionTexts(const Json& value, ValueType type, const std::string& place,
                 std::vector<std::pair<std::string, std::string>>& texts, std::string& reason)
{
    switch (type) {
    case ValueType::number:
    case ValueType::wholeNumber:
        // The JSON type decides, not the value: 30.0 is refused for "frames" although it is whole,
        // while "dt" takes 1 as well as 0.5.
        if (value.is_number_integer() || (type == ValueType::number && value.is_number())) {
            texts.emplace_back(place, value.dump());
            return true;
        }
        reason = type == ValueType::number ? "expected a number" : "expected a whole number";
        return false;
    case ValueType::texts:
        if (value.is_array()) {
            for (size_t index = 0; index < value.size(); ++index) {
                // Elements are read as plain text, so a list inside a list is refused. The second
                // element of the first case's "key" gets the place /cases/0/key/1. An empty list
                // succeeds and adds no option.
                if (!optionTexts(value[index], ValueType::text, (Pointer(place) / index).to_string(), texts, reason))
                    return false;
            }
            return true;
        }
        // A lone string counts as a list of one.
        [[fallthrough]];
    case ValueType::text:
        if (value.is_string()) {
            texts.emplace_back(place, value.get<std::string>());
            return true;
        }
        reason = type == ValueType::text ? "expected a string" : "expected a string or a list of strings";
        return false;
    }
    return false;
}

// False with "<place>: <reason>" in `problem`, the place being the member or its list's element.
bool readOptionMember(const std::string& key, const Json& value, const std::string& place, CasePart& part,
                      std::string& problem)
{
    const auto option = std::find_if(std::begin(caseOptions), std::end(caseOptions),
                                     [&](const CaseOption& candidate) { return key == candidate.key; });
    // This text stands only when the key is not found, since optionTexts replaces it when a value
    // has the wrong type. The keys are written out by hand and have to follow caseOptions.
    std::string reason =
        "unknown key; a case takes name, note, settings, size, frames, dt, time, view, key, wipe and wipe-set";
    std::vector<std::pair<std::string, std::string>> texts;
    if (option == std::end(caseOptions) || !optionTexts(value, option->type, place, texts, reason)) {
        problem = place + ": ";
        problem += reason;
        return false;
    }
    // Each value is read by the command line's reader on options of its own here, so that a
    // case only meets values that read.
    CaptureOptions scratch;
    // The scratch options hold one member alone, so rules between options, such as --wipe-set
    // needing --wipe, wait for checkFramesReached in readBatch.
    OptionParser parser("batch", "");
    addCaseOptions(parser, scratch);
    const std::string optionName = "--" + key;
    for (const auto& [textPlace, text] : texts) {
        if (!parser.readOption(optionName, text, reason)) {
            problem = textPlace + ": ";
            problem += reason;
            return false;
        }
        part.options.emplace_back(optionName, text);
    }
    return true;
}

// The name becomes a file name under the output folder, so a "/" would point into another folder.
bool readName(const Json& value, std::string& name, std::string& reason)
{
    if (!value.is_string() || value.get<std::string>().empty() ||
        value.get<std::string>().find('/') != std::string::npos) {
        reason = "expected a picture's name: a string without \"/\"";
        return false;
    }
    name = value.get<std::string>();
    return true;
}

// Reads the base when `named` is false and a case otherwise; only a case must and may have a name.
bool readPart(const Json& object, const std::string& place, bool named, CasePart& part, std::string& problem)
{
    if (!object.is_object()) {
        problem = place + ": expected an object";
        return false;
    }
    if (named && !object.contains("name")) {
        problem = place + ": a case needs a \"name\"";
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        const std::string memberPlace = (Pointer(place) / key).to_string();
        if (key == "settings") {
            if (!readSettingsObject(value, memberPlace, part.settings, problem))
                return false;
            continue;
        }
        // A note is for the reader (a bookmark's, in the program's bookmarks file).
        if (key == "note" && value.is_string())
            continue;
        // A "note" that is not a string also comes here and is refused as an unknown key.
        if (key != "name") {
            if (!readOptionMember(key, value, memberPlace, part, problem))
                return false;
            continue;
        }
        std::string reason = "the base takes no name";
        if (!named || !readName(value, part.name, reason)) {
            problem = memberPlace + ": ";
            problem += reason;
            return false;
        }
    }
    return true;
}

bool readPartList(const Json& list, const std::string& place, std::vector<CasePart>& parts, std::string& problem)
{
    // An empty list is refused because, in a cross product, it would leave no combination at all.
    if (!list.is_array() || list.empty()) {
        problem = place + ": expected a list of cases";
        return false;
    }
    for (size_t index = 0; index < list.size(); ++index) {
        CasePart part;
        if (!readPart(list[index], (Pointer(place) / index).to_string(), true, part, problem))
            return false;
        parts.push_back(std::move(part));
    }
    return true;
}

// The cases of the file as lists of parts, each applied after the base: one part each from
// "cases", one from each list of "cross" in every combination.
bool readCaseParts(const Json& document, std::vector<std::vector<CasePart>>& combinations, std::string& problem)
{
    // Equal means both are there or neither is, and each is an error.
    if (document.contains("cases") == document.contains("cross")) {
        problem = "the top level: expected either \"cases\" or \"cross\"";
        return false;
    }
    if (document.contains("cases")) {
        std::vector<CasePart> parts;
        if (!readPartList(document["cases"], "/cases", parts, problem))
            return false;
        for (CasePart& part : parts)
            combinations.push_back({std::move(part)});
        return true;
    }
    const Json& cross = document["cross"];
    if (!cross.is_array() || cross.empty()) {
        problem = "/cross: expected a list of lists of cases";
        return false;
    }
    // Starts from one combination without parts; starting from none, the loops below would have
    // nothing to lengthen.
    combinations = {{}};
    for (size_t index = 0; index < cross.size(); ++index) {
        std::vector<CasePart> axis;
        if (!readPartList(cross[index], (Pointer("/cross") / index).to_string(), axis, problem))
            return false;
        std::vector<std::vector<CasePart>> longer;
        // Each round multiplies the count by the list's length: lists of 2 and 3 entries give 2,
        // then 6 combinations. The first list varies slowest, so [a, b] and [x, y] give a-x, a-y,
        // b-x, b-y.
        for (const std::vector<CasePart>& combination : combinations) {
            for (const CasePart& part : axis) {
                longer.push_back(combination);
                longer.back().push_back(part);
            }
        }
        combinations = std::move(longer);
    }
    return true;
}

// Needs a part that readOptionMember has filled, as a failing value would go unnoticed here. Parts
// applied later win where an option replaces its value, so the base has to come first.
void applyPart(const CasePart& part, CaptureOptions& options)
{
    OptionParser parser("batch", "");
    addCaseOptions(parser, options);
    std::string ignored; // every value was read once already
    for (const auto& [option, text] : part.options)
        parser.readOption(option, text, ignored);
    options.settings.insert(options.settings.end(), part.settings.begin(), part.settings.end());
}

} // namespace

const char* const batchUsage =
    "--batch FILE.json: {\"base\": {CASE}, \"cases\": [{\"name\": \"NAME\", CASE}, ...]}, or \"cross\": [[{\"name\": "
    "...,\n"
    "  CASE}, ...], ...] in place of \"cases\" (one case of every combination, named NAME-NAME...); CASE holds\n"
    "  \"size\", \"frames\", \"dt\", \"time\", \"view\", \"key\", \"wipe\", \"wipe-set\" (as on the command line;\n"
    "  \"key\" and \"wipe-set\" also a list) and\n"
    "  \"settings\": {\"NAME\": VALUE, ...}; a \"note\" is skipped.\n"
    "  Each case saves its last frame as FOLDER/NAME.png (--out).";

// Adds to `cases` as it goes: after a failure the list can hold the cases before the one at fault,
// so its content counts only when the result is true.
bool readBatch(const std::string& path, const CaptureOptions& start, std::vector<BatchCase>& cases,
               std::string& problem)
{
    Json document;
    if (!readJsonFile(path, document, problem))
        return false;
    if (!document.is_object()) {
        problem = "the top level: expected an object with \"base\" and \"cases\" or \"cross\"";
        return false;
    }
    // Runs before readCaseParts, so that a misspelt "case" is named as an unknown key and not
    // reported as a missing list.
    for (const auto& [key, value] : document.items()) {
        if (key != "base" && key != "cases" && key != "cross") {
            problem =
                (Pointer() / key).to_string() + ": unknown key; a batch holds \"base\" and \"cases\" or \"cross\"";
            return false;
        }
    }
    CasePart base;
    if (document.contains("base") && !readPart(document["base"], "/base", false, base, problem))
        return false;
    std::vector<std::vector<CasePart>> combinations;
    if (!readCaseParts(document, combinations, problem))
        return false;

    // Joined names can meet even when the entries differ: "a-b" with "c" and "a" with "b-c" both
    // give "a-b-c", and the two would share one picture file.
    std::set<std::string> names;
    for (const std::vector<CasePart>& parts : combinations) {
        BatchCase batchCase{"", start};
        applyPart(base, batchCase.options);
        for (const CasePart& part : parts) {
            batchCase.name += (batchCase.name.empty() ? "" : "-") + part.name;
            applyPart(part, batchCase.options);
        }
        std::string reason = names.insert(batchCase.name).second ? "" : "a second case of this name";
        // Checked on the combined options, as parts that read well alone may clash: with "frames"
        // 10 in the base, a case's key at frame 12 fails here.
        if (reason.empty())
            checkFramesReached(batchCase.options, reason);
        if (!reason.empty()) {
            problem = "case \"" + batchCase.name + "\": " + reason;
            return false;
        }
        cases.push_back(std::move(batchCase));
    }
    return true;
}
