// The command channel's message format, both ways.
#include <gtest/gtest.h>

#include "config/ChannelMessage.h"

namespace vornex::config {
namespace {

// The wire form is the sender's handle in decimal, then each part after a \x01; a single empty
// part still writes its separator ("12\x01"), so it decodes back to one empty part, and commas
// inside a part pass through unchanged.
TEST(ChannelMessage, EncodedMessagesDecodeToWhatWasSent) {
  struct Case {
    platform::WindowHandle sender;
    std::vector<std::string> parts;
    std::string wire;
  } cases[] = {
      {1001, {"save,show"}, "1001\x01save,show"},
      {1001,
       {"True", "about", "help"},
       "1001\x01True\x01"
       "about\x01help"},
      {7,
       {"True", "cc,False"},
       "7\x01True\x01"
       "cc,False"},
      {12, {""}, "12\x01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeChannelMessage(c.sender, c.parts), c.wire);
    auto m = decodeChannelMessage(c.wire);
    ASSERT_TRUE(m) << c.wire;
    EXPECT_EQ(m->sender, c.sender);
    EXPECT_EQ(m->parts, c.parts);
  }
}

TEST(ChannelMessage, TextThatIsNoMessageOrNamesNoWindow) {
  // Text without the separator, or with no text at all, is no message.
  EXPECT_FALSE(decodeChannelMessage("about"));
  EXPECT_FALSE(decodeChannelMessage(""));
  // The sender must be a plain decimal handle; anything else reads as no window (0).
  for (const char* wire : {"\x01"
                           "about",
                           "-5\x01"
                           "about",
                           "12a\x01"
                           "about",
                           " 12\x01"
                           "about",
                           "1234567890123456789\x01"
                           "about"}) {
    // Each of these still decodes with its parts, but the sender reads 0: nothing, a sign, letters
    // after the digits, a leading blank, or the 19-digit number.
    auto m = decodeChannelMessage(wire);
    ASSERT_TRUE(m) << wire;
    EXPECT_EQ(m->sender, 0) << wire;
    EXPECT_EQ(m->parts, std::vector<std::string>{"about"});
  }
}

}  // namespace
}  // namespace vornex::config
