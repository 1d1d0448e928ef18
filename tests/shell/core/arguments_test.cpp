/*
 * Checks how command arguments from the page are read. argument_object accepts only a JSON object
 * or null, and each typed reader returns its value or a sentence naming the argument. The geometry
 * readers turn page sizes and positions into bounded logical pixels. The monitor helpers report
 * physical pixels and find the monitor under a physical point.
 */
#include "core/arguments.h"

#include <gtest/gtest.h>

#include "core/geometry.h"

namespace shell::core {
namespace {

using Json = nlohmann::json;

// Null becomes an empty object, so a command sent no arguments reads {}. Arrays, scalars and byte
// payloads all fail with arguments_not_object.
TEST(Arguments, OnlyAJsonObjectOrNullIsAnArgumentObject) {
  EXPECT_EQ(*argument_object(ipc::Payload{Json(nullptr)}), Json::object());
  EXPECT_EQ(*argument_object(ipc::Payload{Json{{"a", 1}}}), (Json{{"a", 1}}));
  for (const ipc::Payload& bad : {ipc::Payload{Json::array()}, ipc::Payload{Json("x")}, ipc::Payload{Json(3)},
                                  ipc::Payload{ipc::SegmentedBytes(ipc::Bytes{1, 2, 3})}}) {
    auto parsed = argument_object(bad);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), text::arguments_not_object);
  }
}

TEST(Arguments, ReadersNameTheArgumentThatIsWrong) {
  const Json args = {{"path", "/a"}, {"n", 2.5}, {"list", {"a", "b"}}, {"mixed", {"a", 1}}, {"none", nullptr},
                     {"rid", 7},     {"neg", -1}, {"big", 4294967296.0}, {"frac", 1.5}, {"whole", 3.0}};
  // An absent key and a null value fail alike for a required text.
  EXPECT_EQ(*text_argument(args, "path"), "/a");
  EXPECT_EQ(text_argument(args, "n").error(), "n must be a text");
  EXPECT_EQ(text_argument(args, "absent").error(), "missing argument: absent");
  EXPECT_EQ(text_argument(args, "none").error(), "missing argument: none");

  // For an optional text, absent and null both give nullopt, but a present value of the wrong type
  // still fails.
  EXPECT_EQ(*optional_text_argument(args, "absent"), std::nullopt);
  EXPECT_EQ(*optional_text_argument(args, "none"), std::nullopt);
  EXPECT_FALSE(optional_text_argument(args, "n"));

  EXPECT_EQ(*texts_argument(args, "list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(texts_argument(args, "mixed").error(), "mixed must be a list of texts");
  EXPECT_EQ(texts_argument(args, "path").error(), "path must be a list of texts");

  EXPECT_EQ(*number_argument(args, "n", 0, 10), 2.5);
  EXPECT_EQ(number_argument(args, "n", 3, 10).error(), "n is out of range");
  EXPECT_EQ(number_argument(args, "path", 0, 10).error(), "path must be a finite number");

  // Ids accept whole non-negative numbers, 3.0 included. They refuse -1, 1.5, text and 4294967296,
  // which is 2^32.
  EXPECT_EQ(*id_argument(args, "rid"), 7u);
  EXPECT_EQ(*id_argument(args, "whole"), 3u);
  for (auto name : {"neg", "big", "frac", "path"}) EXPECT_FALSE(id_argument(args, name)) << name;
}

TEST(Geometry, SizesAndPositionsFromThePageAreBoundedLogicalPixels) {
  // Logical values are rounded to whole pixels: 1000.4 to 1000 and 700.6 to 701. Physical values
  // are divided by the scale: 2400/2 is 1200, and 1601/2 = 800.5 becomes 801. Zero width, a height
  // of 1e9, a missing height, numeric text and an unknown unit are refused.
  auto size = size_argument(Json{{"width", 1000.4}, {"height", 700.6}, {"type", "Logical"}}, 2);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1000);
  EXPECT_EQ(size->height, 701);
  auto physical = size_argument(Json{{"width", 2400}, {"height", 1601}, {"type", "Physical"}}, 2);
  ASSERT_TRUE(physical);
  EXPECT_EQ(physical->width, 1200);
  EXPECT_EQ(physical->height, 801);
  EXPECT_FALSE(size_argument(Json{{"width", 0}, {"height", 10}}, 1));
  EXPECT_FALSE(size_argument(Json{{"width", 10}, {"height", 1e9}}, 1));
  EXPECT_FALSE(size_argument(Json{{"width", 10}}, 1));
  EXPECT_FALSE(size_argument(Json{{"width", "10"}, {"height", 10}}, 1));
  EXPECT_EQ(size_argument(Json{{"width", 10}, {"height", 10}, {"type", "Inches"}}, 1).error(), text::unknown_unit);

  // Positions may be negative; physical -40 at scale 2 gives -20. Both 1e12 and physical 40000 at
  // scale 1 are out of bounds.
  auto position = position_argument(Json{{"x", -20}, {"y", 30.2}}, 1);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->x, -20);
  EXPECT_EQ(position->y, 30);
  auto physical_position = position_argument(Json{{"x", 300}, {"y", -40}, {"type", "Physical"}}, 2);
  ASSERT_TRUE(physical_position);
  EXPECT_EQ(physical_position->x, 150);
  EXPECT_EQ(physical_position->y, -20);
  EXPECT_FALSE(position_argument(Json{{"x", 1e12}, {"y", 0}}, 1));
  EXPECT_FALSE(position_argument(Json{{"x", 40000}, {"y", 0}, {"type", "Physical"}}, 1));
}

TEST(Geometry, MonitorsAnswerPhysicalPixels) {
  const std::vector<MonitorInfo> monitors = {
      {"left", {0, 0, 1920, 1080}, {0, 27, 1920, 1053}, 1},
      {"right", {1920, 0, 1280, 720}, {1920, 0, 1280, 720}, 2},
  };
  // Monitor rectangles are logical and are multiplied by the scale. The right monitor at logical x
  // 1920, 1280x720, scale 2 therefore reports x 3840 and 2560x1440.
  EXPECT_EQ(monitor_json(monitors[1]),
            (Json{{"name", "right"},
                  {"size", {{"width", 2560}, {"height", 1440}}},
                  {"position", {{"x", 3840}, {"y", 0}}},
                  {"workArea", {{"position", {{"x", 3840}, {"y", 0}}}, {"size", {{"width", 2560}, {"height", 1440}}}}},
                  {"scaleFactor", 2}}));
  // monitor_at takes a physical point and returns the monitor's index in the list. Physical 1920
  // lies between the left monitor's end and the right one's start at 3840, so it finds none.
  EXPECT_EQ(monitor_at(monitors, 0, 0), 0u);
  EXPECT_EQ(monitor_at(monitors, 1919.5, 1079), 0u);
  EXPECT_EQ(monitor_at(monitors, 3840, 10), 1u);
  EXPECT_EQ(monitor_at(monitors, 1920, 10), std::nullopt) << "the right monitor starts at 3840 physical";
  EXPECT_EQ(monitor_at(monitors, -1, 0), std::nullopt);
  EXPECT_EQ(physical_size(1200, 800, 2), (Json{{"width", 2400}, {"height", 1600}}));
}

}  // namespace
}  // namespace shell::core
