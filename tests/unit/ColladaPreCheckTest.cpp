#include "resources/ColladaPreCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string collada(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n" + body + "\n</COLLADA>\n";
}

TEST(ColladaIndexCheckTest, RefusesIndexListsThatHoldAnythingButWholeNumbers)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"whole numbers", collada("<triangles count=\"1\"><p>0 1 2\n 2 1 0</p></triangles>"), ""},
        {"signs", collada("<int_array count=\"2\">-1 +2</int_array>"), ""},
        {"letters in a triangle list", collada("<p>0 1 7xx 2</p>"),
         "<p> element holds something other than whole numbers."},
        {"bytes that are not text", collada("<p>0 1 7\xff\xff\x02` 2</p>"),
         "<p> element holds something other than whole numbers."},
        {"line ends of every kind", collada("<p>0 1\r\n2\t3</p>"), ""},
        {"a form feed between two numbers", collada("<p>0 1\f2</p>"),
         "<p> element holds something other than whole numbers."},
        {"a decimal point in a polygon count", collada("<vcount>3 3.5</vcount>"),
         "<vcount> element holds something other than whole numbers."},
        {"attributes on the element", collada("<v id=\"a\">1 x</v>"),
         "<v> element holds something other than whole numbers."},
        {"integer array", collada("<int_array count=\"1\">NaN</int_array>"),
         "<int_array> element holds something other than whole numbers."},
        {"list cut off at the end of the file", "<COLLADA><p>1 2 q",
         "<p> element holds something other than whole numbers."},
        {"elements whose names only start alike", collada("<polylist><param>x</param><visual_scene/></polylist>"), ""},
        {"an empty element", collada("<p/><p></p>"), ""},
        {"real numbers belong to float arrays", collada("<float_array count=\"2\">0.5 1e3</float_array>"), ""},
        {"text that is not Collada", "<html><p>Hello</p></html>", ""},
        {"a comment naming index lists",
         collada("<!-- each <p> lists the vertex indices, see <vcount> --><p>0 1 2</p>"), ""},
        {"a processing instruction naming one", collada("<?exporter writes <p>a b</p> here?><p>0 1 2</p>"), ""},
        {"a comment inside the list", collada("<p>0 1 <!-- the second <p> --> 2</p>"), ""},
        {"letters after a comment inside the list", collada("<p>0 1 <!-- end --> x</p>"),
         "<p> element holds something other than whole numbers."},
        {"character data of whole numbers", collada("<p><![CDATA[0 1 2]]></p>"), ""},
        {"character data with letters", collada("<p><![CDATA[0 1 x 2]]></p>"),
         "<p> element holds something other than whole numbers."},
        {"character data cut off at the end of the file", "<COLLADA><vcount><![CDATA[3 q",
         "<vcount> element holds something other than whole numbers."},
        {"character data outside index lists", collada("<extra><![CDATA[<p>x</p>]]></extra><p>0</p>"), ""},
        {"a comment never closed", collada("<p>0</p><!-- <p>x</p>"), ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(findMalformedColladaIndexList(entry.text), entry.expected);
    }
}

} // namespace
