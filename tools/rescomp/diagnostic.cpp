/*
 * Formats an error as one line, such as x.rc:3: error: bad number at '0x'.
 */
#include <sstream>

#include "script_model.h"

namespace rescomp {

std::string Diagnostic::Format() const {
    std::ostringstream s;
    s << file << ":" << line << ": error: " << message;
    if (!token.empty()) s << " at '" << token << "'";
    return s.str();
}

}  // namespace rescomp
