#pragma once

namespace bellwick::test {

// A QApplication on the offscreen platform (unless the run chose one), once per process.
void ensureWidgetApplication();

}  // namespace bellwick::test
