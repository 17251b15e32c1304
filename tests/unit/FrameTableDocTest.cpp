// docs/architecture.md's pass table is the frame table's own text: a row changed in the code and
// not in the document (or the other way) fails here, with the table as it must read.

#include "render/FrameTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const tableStart = "<!-- pass table: the frame table's rows (render/FrameTable.cpp) -->\n";
const char* const tableEnd = "<!-- end of pass table -->";

TEST(FrameTableDocTest, ArchitectureHoldsTheFrameTable)
{
    std::ifstream file("docs/architecture.md");
    std::ostringstream text;
    text << file.rdbuf();
    const std::string document = text.str();
    const size_t start = document.find(tableStart);
    ASSERT_NE(start, std::string::npos) << "no line " << tableStart;
    const size_t from = start + std::string(tableStart).size();
    const size_t end = document.find(tableEnd, from);
    ASSERT_NE(end, std::string::npos) << "no line " << tableEnd;
    const std::string expected = frameTableMarkdown(frameTable());
    EXPECT_EQ(document.substr(from, end - from), expected) << "the table must read:\n" << expected;
}

// Every pass has its row, in the frame's order, with at least one image it writes.
TEST(FrameTableDocTest, EveryPassHasItsRowInOrder)
{
    ASSERT_EQ(frameTable().size(), static_cast<size_t>(framePassCount));
    for (int index = 0; index < framePassCount; ++index) {
        const FramePassRow& row = frameTable()[static_cast<size_t>(index)];
        EXPECT_EQ(row.pass, static_cast<FramePass>(index)) << framePassName(row.pass);
        EXPECT_FALSE(row.images.empty()) << framePassName(row.pass);
    }
}

} // namespace
