#include "edifact/interchange_start.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace remitconv {
namespace {

TEST(InterchangeStart, AByteOrderMarkSpacesAndLineBreaksMayStandBeforeTheFirstSegment) {
  struct Case {
    std::string_view bytes;
    bool opens;
  };
  const Case cases[] = {
      {"UNA:+.? 'UNB+UNOC:3'", true},
      {"UNB+UNOC:3'", true},
      {"\xEF\xBB\xBFUNB+UNOC:3'", true},
      {"\r\n  \nUNA:+.? '", true},
      {"\xEF\xBB\xBF \r\nUNB+UNOC:3'", true},
      {"UNH+1+PAYMUL:D:96A:UN'", false},  // messages alone are no interchange to protect
      {"\tUNB+UNOC:3'", false},           // a tab is no space a writer puts there
      {"03PI000001", false},
      {"", false},
      {"\xEF\xBB\xBF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(opensInterchange(c.bytes), c.opens) << c.bytes;
  EXPECT_EQ(firstSegmentOn("\xEF\xBB\xBF\r\nUNH+1'"), "UNH+1'");
}

}  // namespace
}  // namespace remitconv
