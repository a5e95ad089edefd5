/*
 * Keeps a whole skeleton definition as JSON text in the header and turns it into engine data on
 * request, so a test needs no content file. LoadFixture hands the text and a source path to the
 * parser, reports a parse error as a test failure, and returns shared, read-only data. The text is
 * the one thing tests share; its numbers are what their expectations rest on, so changing a key,
 * bone or skin can break tests far from here.
 */
#pragma once
// A small skeleton for the skeleton runtime tests: a chain root > hip > arm > hand > tip, three
// slots, a default skin plus three playable skins, and clips with every kind of timeline.
// Times are multiples of 1/8 s so stepping in eighths lands exactly on keys and events.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/skeleton/SkeletonData.h"

namespace skeletontest {

inline const char* kFixtureSource = "content/skeletons/Fixture.skel.json";

// Several entries are edge cases. The hat slot names an attachment that only Noel supplies, and
// Red adds none. The events of "idle" are out of time order, and "curves" and "wave" give no
// duration, their last keys being at 3 and 0.625. With parent-relative bones, hand is at (10, 70),
// and tip, 5 along the turned and doubled axis, at (10, 80).
inline const std::string kFixtureJson = R"json({
  "name": "Fixture",
  "pixelsPerUnit": 100,
  "bones": [
    {"name": "root"},
    {"name": "hip",  "parent": "root", "x": 0, "y": 50},
    {"name": "arm",  "parent": "hip",  "x": 10, "y": 0, "rotation": 90},
    {"name": "hand", "parent": "arm",  "x": 20, "y": 0, "scaleX": 2, "scaleY": 2},
    {"name": "tip",  "parent": "hand", "x": 5, "y": 0}
  ],
  "slots": [
    {"name": "body",   "bone": "hip",  "attachment": "body"},
    {"name": "hat",    "bone": "hip",  "attachment": "hat", "color": "FF000080"},
    {"name": "weapon", "bone": "hand", "attachment": "sword", "color": "FFFFFFFF"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body":   {"body":  {"sprite": "fx/body", "y": 10}},
      "weapon": {"sword": {"sprite": "fx/sword", "x": 5, "rotation": 90, "pivotX": 0, "pivotY": 0.5},
                 "axe":   {"sprite": "fx/axe"}}}},
    {"name": "Blue", "attachments": {"body": {"body": {"sprite": "fx/body_blue", "y": 10}}}},
    {"name": "Red",  "attachments": {}},
    {"name": "Noel", "attachments": {"hat": {"hat": {"sprite": "fx/hat_noel"}}}}
  ],
  "animations": {
    "idle": {
      "duration": 1,
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 10}, {"time": 1, "angle": 0}]}},
      "events": [{"time": 0.75, "name": "step"}, {"time": 0, "name": "start"}, {"time": 0.25, "name": "step"}]
    },
    "curves": {
      "bones": {"hip": {
        "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 10, "y": 0, "curve": "smooth"},
                      {"time": 2, "x": 20, "y": 0}, {"time": 3, "x": 30, "y": -30}],
        "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 0.5}]}},
      "slots": {"weapon": {
        "attachment": [{"time": 0, "name": "sword"}, {"time": 1, "name": "axe"}, {"time": 2, "name": null}],
        "color": [{"time": 0, "color": "FFFFFFFF"}, {"time": 2, "color": "00000000"}]}}
    },
    "attack": {
      "duration": 0.75,
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.375, "angle": -90}]}},
      "events": [{"time": 0.5, "name": "hit"}]
    },
    "wave": {
      "bones": {"hand": {"rotate": [{"time": 0, "angle": 40}, {"time": 0.625, "angle": 40}]}}
    }
  }
})json";

inline std::shared_ptr<const engine::SkeletonData> LoadFixture() {
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value. After a failed parse the test therefore goes on with whatever data came
    // back.
    auto r = engine::SkeletonData::Parse(kFixtureJson, kFixtureSource);
    EXPECT_TRUE(r) << r.error;
    return r.data;
}

}  // namespace skeletontest
