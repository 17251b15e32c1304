// Facts the documents state that the code fixes: each is read out of the text and compared with
// what the code holds, so a change that makes a document wrong fails here and not in a reader's
// hands. A new fact of this kind joins the table below.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// "65", "2,181" or a number word up to twenty, as the documents write counts.
std::optional<int> countOf(const std::string& written)
{
    static const char* const words[] = {"zero",     "one",      "two",      "three",   "four",    "five",
                                        "six",      "seven",    "eight",    "nine",    "ten",     "eleven",
                                        "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                        "eighteen", "nineteen", "twenty"};
    std::string lower;
    for (const char c : written)
        if (c != ',')
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int value = 0; value <= 20; ++value)
        if (lower == words[value])
            return value;
    if (lower.empty() || lower.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(lower);
}

const char* const countPattern = "([0-9][0-9,]*|[A-Za-z]+)";

// Every count a pattern finds in a document (the pattern's "#" stands for the count).
std::vector<int> countsIn(const std::string& text, const std::string& pattern)
{
    std::string expression = pattern;
    expression.replace(expression.find('#'), 1, countPattern);
    std::vector<int> counts;
    const std::regex claim(expression);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), claim); match != std::sregex_iterator(); ++match)
        if (const std::optional<int> count = countOf((*match)[1].str()))
            counts.push_back(*count);
    return counts;
}

// The shader programs: one a fragment file (two pairs of programs share a vertex file).
int shaderProgramCount()
{
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator("shaders"))
        programs += entry.path().extension() == ".frag" ? 1 : 0;
    return programs;
}

// The shards CTest runs the scene's tests in, as the test build sets them.
int sceneTestShardCount()
{
    std::smatch match;
    const std::string text = fileText("tests/CMakeLists.txt");
    return std::regex_search(text, match, std::regex(R"(set\(sceneTestShards ([0-9]+)\))")) ? std::stoi(match[1]) : -1;
}

struct DocumentedCount {
    const char* file;
    const char* pattern; // "#" marks the count
    std::function<int()> actual;
};

const DocumentedCount documentedCounts[] = {
    {"docs/reliability.md", "a table of the # pairs", shaderProgramCount},
    {"docs/reliability.md", "# programs x 5", shaderProgramCount},
    {"docs/reliability.md", "in # shards", sceneTestShardCount},
    {"README.md", "for each of # shards", sceneTestShardCount},
    {"docs/performance.md", "the code of the # programs", shaderProgramCount},
};

TEST(DocumentedFactsTest, CountsTheCodeFixesAreTheCodesCounts)
{
    for (const DocumentedCount& fact : documentedCounts) {
        SCOPED_TRACE(std::string(fact.file) + ": \"" + fact.pattern + "\"");
        const std::vector<int> counts = countsIn(fileText(fact.file), fact.pattern);
        ASSERT_FALSE(counts.empty()) << "the document no longer states it: drop the row or mend the pattern";
        for (const int count : counts)
            EXPECT_EQ(count, fact.actual());
    }
}

// The cells of a Markdown table's rows, the header and the divider left out.
std::vector<std::vector<std::string>> tableRowsAfter(const std::string& text, const std::string& heading)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text.substr(text.find(heading)));
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind('|', 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows.size() < 2 ? std::vector<std::vector<std::string>>{} : std::vector(rows.begin() + 2, rows.end());
}

// The last whole number a cell holds ("13 programs x 5 = 65" holds 65), 0 for an empty cell.
int lastNumberIn(const std::string& cell)
{
    const std::regex number("[0-9][0-9,]*");
    int last = 0;
    for (auto match = std::sregex_iterator(cell.begin(), cell.end(), number); match != std::sregex_iterator(); ++match)
        last = *countOf(match->str());
    return last;
}

TEST(DocumentedFactsTest, BadInputTotalsAreTheSumsOfTheirTable)
{
    const std::string text = fileText("docs/reliability.md");
    const auto rows = tableRowsAfter(text, "| input | runs | files broken | outcome |");
    ASSERT_GT(rows.size(), 5U);
    int runs = 0;
    int files = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 3U);
        runs += lastNumberIn(row[1]);
        files += lastNumberIn(row[2]);
    }
    EXPECT_EQ(countsIn(text, "as the rows add up: # runs"), std::vector<int>{runs});
    EXPECT_EQ(countsIn(text, "runs, # broken files"), std::vector<int>{files});
}

// The architecture's folder table names every class or unit of the code folders.
TEST(DocumentedFactsTest, TheFolderTableNamesEveryHeader)
{
    const std::string text = fileText("docs/architecture.md");
    for (const char* folder : {"app", "render", "effects", "scene", "core", "resources"}) {
        const std::string rowStart = std::string("| `") + folder + "/` |";
        const size_t rowAt = text.find(rowStart);
        ASSERT_NE(rowAt, std::string::npos) << folder;
        const std::string row = text.substr(rowAt, text.find('\n', rowAt) - rowAt);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".h") {
                EXPECT_NE(row.find("`" + entry.path().stem().string() + "`"), std::string::npos)
                    << entry.path().string() << " is not named in its folder's row";
            }
        }
    }
}

} // namespace
