/*
 * Keeps one process-wide setting that is filled from the environment on first query, unless a
 * setter call has already fixed it.
 */
#include "platform/stereo/output_resolution.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace ov::stereo {
namespace {

bool g_loaded = false;
Resolution g_resolution = Resolution::Native;

void Load() {
    g_loaded = true;
    // Needed on a reload: the unset, empty and "native" cases return without assigning, so an
    // earlier Mode would otherwise survive.
    g_resolution = Resolution::Native;
    const char* name = std::getenv("OCULVIEW_RESOLUTION");
    if (!name || !*name || strcasecmp(name, "native") == 0) return;
    if (strcasecmp(name, "mode") == 0) {
        g_resolution = Resolution::Mode;
        return;
    }
    // A misspelt setting would otherwise show another picture silently.
    std::fprintf(stderr, "OCULVIEW_RESOLUTION: unknown output resolution \"%s\" (valid: native, mode)\n", name);
    std::exit(2);
}

}  // namespace

Resolution CurrentResolution() {
    if (!g_loaded) Load();
    return g_resolution;
}

void SetCurrentResolution(Resolution resolution) {
    // Marks the setting as loaded so that a first CurrentResolution() after this call doesn't
    // overwrite it from the environment.
    g_loaded = true;
    g_resolution = resolution;
}

// Drops any value given to SetCurrentResolution.
void ReloadResolution() { Load(); }

const char* ResolutionName(Resolution resolution) { return resolution == Resolution::Native ? "native" : "mode"; }

}  // namespace ov::stereo
