// The quoting helper: the literal it makes stands for exactly the text, so a filter built with it
// selects exactly the records holding that value, whatever quotes the value carries.
#include <gtest/gtest.h>

#include "store/XPathQuote.h"
#include "store/XmlDoc.h"

namespace vornex::store {
namespace {

struct QuoteCase {
  std::string text;
  std::string literal;
};

class XPathLiteralForms : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(XPathLiteralForms, MakesTheExpectedLiteral) { EXPECT_EQ(xpathLiteral(GetParam().text), GetParam().literal); }

INSTANTIATE_TEST_SUITE_P(Texts, XPathLiteralForms,
                         ::testing::Values(QuoteCase{"abc", "'abc'"}, QuoteCase{"", "''"},
                                           QuoteCase{"it's", "\"it's\""}, QuoteCase{"say \"hi\"", "'say \"hi\"'"},
                                           QuoteCase{"a'b\"c", "concat('a', \"'\", 'b\"c')"},
                                           QuoteCase{"'\"", "concat('', \"'\", '\"')"},
                                           QuoteCase{"x'y'z\"", "concat('x', \"'\", 'y', \"'\", 'z\"')"}));

// Every value, spliced through the helper, selects its own record and nothing else.
class XPathLiteralSelects : public ::testing::TestWithParam<std::string> {};

TEST_P(XPathLiteralSelects, ExactlyTheRecordHoldingTheValue) {
  const std::string& value = GetParam();
  XmlDocPtr doc = parseXml("<adcontrol><links><site>plain.example</site></links><links><site/></links></adcontrol>");
  ASSERT_TRUE(doc);
  // Give the second record the value under test.
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* second = firstElementChild(root)->next;
  xmlNode* site = firstElementChild(second, "site");
  xmlNodeAddContentLen(site, reinterpret_cast<const xmlChar*>(value.data()), static_cast<int>(value.size()));

  auto found = selectNodes(doc.get(), "adcontrol/links[site=" + xpathLiteral(value) + "]");
  ASSERT_TRUE(found.has_value()) << xpathLiteral(value);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0], second);
}

INSTANTIATE_TEST_SUITE_P(Values, XPathLiteralSelects,
                         ::testing::Values("o'brien.example", "say \"hi\"", "a'b\"c", "x' or '1'='1",
                                           "x\" or \"1\"=\"1", "]", "') or (1=1", "''\"\"", "tab\there"));

TEST(xpathLiteral, AnInjectionAttemptSelectsNothingWhenNoRecordHoldsIt) {
  XmlDocPtr doc =
      parseXml("<adcontrol><links><site>a.example</site></links><links><site>b.example</site></links></adcontrol>");
  auto found = selectNodes(doc.get(), "adcontrol/links[site=" + xpathLiteral("x' or '1'='1") + "]");
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty());
}

}  // namespace
}  // namespace vornex::store
