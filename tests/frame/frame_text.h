#pragma once
// Frames of the tests, read from their text; a test fails at once on a
// frame that does not read or is a mechanism.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/frame_reader.h"
#include "frame/kinematics.h"

namespace stabcrit::frame::testing {

struct ReadFrame {
  FrameModel model;
  Kinematics kinematics;
};

inline std::unique_ptr<ReadFrame> readFrameText(const std::string& text) {
  auto read = readFrame(text, "test.frame");
  if (auto* problem = std::get_if<FrameProblem>(&read)) {
    ADD_FAILURE() << problem->place.line << ":" << problem->place.column << ": " << problem->message << "\n" << text;
    return nullptr;
  }
  auto frame = std::make_unique<ReadFrame>();
  frame->model = std::get<FrameModel>(std::move(read));
  auto kinematics = buildKinematics(frame->model);
  if (auto* problem = std::get_if<FrameProblem>(&kinematics)) {
    ADD_FAILURE() << problem->place.line << ": " << problem->message << "\n" << text;
    return nullptr;
  }
  frame->kinematics = std::get<Kinematics>(std::move(kinematics));
  return frame;
}

// The portal of fixed feet, equal columns and a beam of the same i = EI/L.
inline const char* const Portal =
    "node A 0 0 fixed\n"
    "node B 0 4\n"
    "node C 8 4\n"
    "node D 8 0 fixed\n"
    "bar AB A B EI=1 N=1\n"
    "bar BC B C EI=2\n"
    "bar CD C D EI=1 N=1\n";

}  // namespace stabcrit::frame::testing
