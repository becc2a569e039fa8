// The resource image behind a module handle.
#ifndef PLATFORM_RESOURCES_MODULE_RESOURCES_H
#define PLATFORM_RESOURCES_MODULE_RESOURCES_H

#include <memory>

#include "platform/resources/resource_image.h"

namespace ov::resources {

// Null (as in the API) and the program's instance give the program's own
// resources, read from its file once; a handle from LoadLibraryA gives the
// image it mapped; any other handle gives null.
std::shared_ptr<const ResourceImage> ImageOfModule(HMODULE module);

}  // namespace ov::resources

#endif
