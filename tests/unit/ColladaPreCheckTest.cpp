/*
 * Feeds small Collada texts to three functions that look at a file's raw text: two return a reason
 * for refusal, or an empty string when they find none, and the third fills in empty image
 * references. The refusal tests share expectReasons, while the last test has its own loop because
 * its function edits the text in place. Each table mixes texts that must be caught with near
 * misses that must pass, such as markup inside comments or element names that only start alike.
 */
#include "resources/ColladaPreCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Closes the root element after the body, so the cases about files that are cut off, or are not
// Collada, spell out their whole text instead.
std::string collada(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n" + body + "\n</COLLADA>\n";
}

// A text and what a check makes of it.
struct Case {
    const char* name;
    std::string text;
    // For the two refusals this is the reason, empty when the text passes. For image references it
    // is the rewritten text, empty when nothing may change.
    std::string expected;
};

// Compares the complete reason, so a change of wording in a check has to be made in these tables
// too.
void expectReasons(const std::vector<Case>& cases, std::string (*check)(const std::string&))
{
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(check(entry.text), entry.expected);
    }
}

// Signs are allowed, but a decimal point is not: "3 3.5" is refused for its second number. White
// space means XML's space, tab and line ends, so a form feed between two numbers is refused.
TEST(ColladaPreCheckTest, RefusesIndexListsThatHoldAnythingButWholeNumbers)
{
    // Comments and processing instructions are skipped, even inside a list: "0 1 <!-- the second
    // <p> --> 2" reads as 0 1 2. Character data counts as part of the list it stands in, yet tags
    // written within it open no list. A list cut off by the end of the file is still judged by
    // what it holds so far.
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
    expectReasons(cases, findMalformedColladaIndexList);
}

// A count is judged by the number it begins with: " 3" and "3]" both read as 3 and pass, while
// "]9" has no leading number and is refused like 0, -9 or a missing count. Only arrays are looked
// at, so an accessor may carry any count.
TEST(ColladaPreCheckTest, RefusesArraysOfValuesWhoseCountReadsAsZero)
{
    const std::string refusal = "<float_array> element holds values but its count is not a number above 0.";
    // An empty pair of tags with a count of 0 passes, but the single tag <float_array count="0"/>
    // gets this refusal although it holds no values either. With a count of 9 the single tag
    // passes.
    const std::vector<Case> cases = {
        {"a count", collada("<float_array id=\"a\" count=\"3\">0 1 2</float_array>"), ""},
        {"a count after white space", collada("<float_array count=' 3'>0 1 2</float_array>"), ""},
        {"a count followed by other text", collada("<float_array count=\"3]\">0 1 2</float_array>"), ""},
        {"no values and a count of 0", collada("<float_array count=\"0\"></float_array>"), ""},
        {"values and a count of 0", collada("<float_array count=\"0\">0 1 2</float_array>"), refusal},
        {"a count that does not begin with a number", collada("<float_array count=\"]9\">0 1 2</float_array>"),
         refusal},
        {"a negative count", collada("<float_array count=\"-9\">0 1 2</float_array>"), refusal},
        {"no count", collada("<float_array id=\"a\">0 1 2</float_array>"), refusal},
        {"one empty tag", collada("<float_array count=\"0\"/>"), refusal},
        {"one empty tag with a count", collada("<float_array count=\"9\"/>"), ""},
        {"another array", collada("<Name_array count=\"x\">Bone</Name_array>"),
         "<Name_array> element holds values but its count is not a number above 0."},
        {"another attribute ending in count", collada("<float_array vcount=\"3\" count=\"3\">0 1 2</float_array>"), ""},
        {"an accessor's count is not an array's", collada("<accessor count=\"x\"><param/></accessor>"), ""},
        {"inside a comment", collada("<!-- <float_array>0 1 2</float_array> -->"), ""},
        {"text that is not Collada", "<float_array>0 1 2</float_array>", ""},
    };
    expectReasons(cases, findColladaArrayWithoutCount);
}

TEST(ColladaPreCheckTest, EmptyImageReferencesAreGivenTheStandIn)
{
    const std::string standIn = emptyImageReferenceStandIn;
    // The expected text; empty where the text stays as it is.
    const std::vector<Case> cases = {
        {"an empty element", collada("<image id=\"a\"><init_from/></image>"),
         collada("<image id=\"a\"><init_from>" + standIn + "</init_from></image>")},
        {"an empty element with a space", collada("<image><init_from /></image>"),
         collada("<image><init_from >" + standIn + "</init_from></image>")},
        {"white space only", collada("<image>\n <init_from> \t\n</init_from></image>"),
         collada("<image>\n <init_from>" + standIn + "</init_from></image>")},
        // The importer reads no <ref>: it takes the text of <init_from> alone.
        {"an empty reference in the later form", collada("<image><init_from><ref/></init_from></image>"),
         collada("<image><init_from>" + standIn + "<ref/></init_from></image>")},
        {"a name in the later form", collada("<image><init_from> <ref>a.png</ref> </init_from></image>"),
         collada("<image><init_from>" + standIn + "<ref>a.png</ref> </init_from></image>")},
        {"a name in character data", collada("<image><init_from><![CDATA[a.png]]></init_from></image>"), ""},
        {"two images, one empty", collada("<image><init_from>a.png</init_from></image><image><init_from/></image>"),
         collada("<image><init_from>a.png</init_from></image><image><init_from>" + standIn + "</init_from></image>")},
        {"a named image", collada("<image><init_from> a.png </init_from></image>"), ""},
        {"an empty surface source outside any image", collada("<surface><init_from/></surface>"), ""},
        {"an empty image inside a comment", collada("<!-- <image><init_from/></image> -->"), ""},
        {"an element whose name only starts alike", collada("<image_source><init_from/></image_source>"), ""},
        {"text that is not Collada", "<image><init_from/></image>", ""},
        {"an image never closed", "<COLLADA><image><init_from/", ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A copy, because the function changes its argument and the entry's text is needed
        // afterwards for comparison.
        std::string text = entry.text;
        // The return value must agree with the edit: true exactly when the table expects a changed
        // text.
        EXPECT_EQ(nameEmptyImageReferences(text), !entry.expected.empty());
        // Where no change is expected, the text must come back byte for byte as it went in.
        EXPECT_EQ(text, entry.expected.empty() ? entry.text : entry.expected);
    }
}

} // namespace
