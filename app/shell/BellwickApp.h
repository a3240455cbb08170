#pragma once

namespace bellwick {

// The application: one QApplication, the single-instance claim, the Application and its life
// from launch to the orderly shutdown.
class BellwickApp {
  public:
    static int run(int argc, char** argv);
};

}  // namespace bellwick
