// UTF-16, the text of Windows' own calls, to and from the machine's UTF-8.
#include <gtest/gtest.h>

#include "util/utf8.h"

namespace {

TEST(Utf16, TextGoesBothWaysAndWhatIsNoCharacterBecomesTheReplacement)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } both_ways[] = {
        {"", u""},
        {"zapnik.conf", u"zapnik.conf"},
        {"C:\\Users\\J\xC3\xBCrgen", u"C:\\Users\\J\u00FCrgen"},  // two bytes
        {"\xE2\x80\x94 \xE2\x96\x88", u"\u2014 \u2588"},          // three
        {"\xF0\x9F\x90\x9B", u"\U0001F41B"},                      // four: a pair of surrogates
    };
    for (const Case& c : both_ways) {
        EXPECT_EQ(pc::utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(pc::utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
    }
    EXPECT_EQ(pc::utf8_to_utf16("a\xFF"
                                "b\xC3"),
              u"a\uFFFDb\uFFFD");  // a stray byte, a character cut short
    EXPECT_EQ(pc::utf16_to_utf8(std::u16string{u'a', char16_t(0xD83D), u'b', char16_t(0xDC1B)}),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
