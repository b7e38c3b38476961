// The hit test on the layout that the drawing returns.
#include <gtest/gtest.h>

#include <memory>

#include "view/ListLayout.h"

namespace {

TEST(ListLayout, APointMapsToTheBandThatSpansIt) {
  const auto first = std::make_shared<ServerReply>();
  const auto second = std::make_shared<ServerReply>();
  const ListLayout layout = {{0, 80, first}, {80, 88, second}};
  struct Case {
    int y;
    ServerRef expected;
  } cases[] = {{-1, nullptr}, {0, first},     {79, first},      {80, second},
               {167, second}, {168, nullptr}, {100000, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(serverAt(layout, c.y), c.expected) << "y = " << c.y;
}

TEST(ListLayout, NothingIsHitWithoutBands) {
  EXPECT_EQ(serverAt({}, 0), nullptr);
  EXPECT_EQ(serverAt({}, 5), nullptr);
}

TEST(ListLayout, TheSameRecordDrawnTwiceIsFoundInEitherBand) {
  // A watch history may hold one record more than once.
  const auto record = std::make_shared<ServerReply>();
  const auto other = std::make_shared<ServerReply>();
  const ListLayout layout = {{0, 80, record}, {80, 80, other}, {160, 80, record}};
  EXPECT_EQ(serverAt(layout, 10), record);
  EXPECT_EQ(serverAt(layout, 90), other);
  EXPECT_EQ(serverAt(layout, 239), record);
}

}  // namespace
