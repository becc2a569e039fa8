// Where tests find the project, its test data and the built programs.
#ifndef TESTS_SUPPORT_PATHS_H
#define TESTS_SUPPORT_PATHS_H

#include <string>

namespace ovtest {

std::string SourceDir();
// The test data kept in the repository (tests/data).
std::string DataDir();
std::string BinaryDir();
// The built viewer, and the tools built beside it.
std::string ViewerBinary();
std::string RescompBinary();
// The stereo test card the build draws beside the viewer.
std::string TestCardFile();
// The cmake and cpack that configured this build.
std::string CMakeCommand();
std::string CPackCommand();

}  // namespace ovtest

#endif
