#pragma once
// A page of the kind the program walks, about 1 MB with 10,000 elements: layers, links, images,
// text, scripts, a table. Shared by the benchmarks of the page tree and of the real browser.
#include <string>

namespace vornex::bench {

inline constexpr int kElements = 10000;
// Running text, so that the page weighs about 1 MB as a news page of that many elements does.
inline constexpr const char* kProse =
    " The council met on Tuesday evening to discuss the new budget for the coming year, and after a long"
    " debate about roads, schools and the library the members agreed to put the matter to a vote next"
    " month. Residents who spoke at the meeting asked for more buses on the late routes, better lighting"
    " in the park and a second crossing near the school. The mayor thanked everyone for coming and said"
    " that every letter sent to the council would be read before the vote.";

// A page of the kind the program walks: layers, links, images, text, scripts, a table.
inline const std::string& bigPage() {
  static const std::string page = [] {
    std::string s = "<html><head><title>Big page</title><script>var delay = 5000;</script></head><body>\n";
    int made = 0;
    for (int i = 0; made < kElements; ++i) {
      std::string n = std::to_string(i);
      s += "<div id=\"layer" + n + "\" class=\"box\" style=\"position:absolute; left:" + std::to_string(i % 800) +
           "px; top:" + std::to_string(i % 600) + "px; z-index:" + std::to_string(i % 10) + "\">\n";
      s += "  <a href=\"http://ads.example.net/click?id=" + n + "&amp;ref=page\" target=_blank onclick=\"track(" + n +
           ")\"><img src=\"http://img.example.net/banner" + n + ".gif?size=468x60\" width=468 height=60 alt=\"Banner " +
           n + "\"></a>\n";
      s += "  <p>Paragraph " + n + " with <b>bold text</b> and some more words to read, about the news of the day." +
           kProse + "</p>\n";
      s += "  <table><tr><td>cell " + n + "</td></tr></table>\n";  // TABLE, TBODY, TR, TD
      s += "</div>\n";
      made += 9;
    }
    s += "</body></html>\n";
    return s;
  }();
  return page;
}

}  // namespace vornex::bench
