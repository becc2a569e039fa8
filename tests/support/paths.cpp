/*
 * Joins fixed relative locations to the source and binary directories, which, like the cmake and
 * cpack commands, come from macros that must be defined when this is compiled.
 */
#include "support/paths.h"

namespace ovtest {

std::string SourceDir() { return OCULVIEW_SOURCE_DIR; }
std::string DataDir() { return SourceDir() + "/tests/data"; }
std::string BinaryDir() { return OCULVIEW_BINARY_DIR; }
std::string ViewerBinary() { return BinaryDir() + "/src/oculview"; }
std::string RescompBinary() { return BinaryDir() + "/tools/rescomp/rescomp"; }
std::string TestCardFile() { return BinaryDir() + "/src/testcard.jps"; }
std::string CMakeCommand() { return OCULVIEW_CMAKE_COMMAND; }
std::string CPackCommand() { return OCULVIEW_CPACK_COMMAND; }

}  // namespace ovtest
