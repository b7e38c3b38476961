#include <gtest/gtest.h>

#include "text/Phrase.h"

TEST(Phrase, FillsEachPlaceholderOnceAndLeavesTheRestAsItIs) {
  struct Case {
    const char* form;
    std::vector<std::string> args;
    const char* text;
  };
  const Case cases[] = {
      {"\"%1\" does not exist", {"/x"}, "\"/x\" does not exist"},
      {"%2 then %1", {"a", "b"}, "b then a"},
      // An argument's own % is not filled again.
      {"%1 and %2", {"%2", "b"}, "%2 and b"},
      {"%3 has no argument, 100% stays", {"a"}, "%3 has no argument, 100% stays"},
      {"ends in %", {}, "ends in %"},
  };
  for (const Case& c : cases) EXPECT_EQ(filledForm(c.form, c.args), c.text) << c.form;
  EXPECT_EQ((Phrase{"C", "%1!", {"hi"}}.english()), "hi!");
  EXPECT_TRUE(Phrase{}.empty());
  EXPECT_EQ(Phrase{}.english(), "");
}
