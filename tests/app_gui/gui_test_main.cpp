// One application object for every case, on the offscreen platform unless one is chosen.
#include <gtest/gtest.h>

#include "app/gui/error_box_application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  vz::gui::ErrorBoxApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
