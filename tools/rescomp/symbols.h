// Names every resource script may use without defining them: window,
// dialog and control styles, dialog result ids, version and language values.
#ifndef TOOLS_RESCOMP_SYMBOLS_H
#define TOOLS_RESCOMP_SYMBOLS_H

#include <cstdint>
#include <string>

namespace rescomp {

bool LookUpBuiltInSymbol(const std::string& name, uint32_t* value);

}  // namespace rescomp

#endif
