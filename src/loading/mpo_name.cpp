/*
 * Recognises multi-picture files by extension alone, without opening them.
 */
#include "loading/mpo_decoder.h"
#include "loading/picture.h"

int IsMpoName(const char* name) { return HasNameExtension(name, "MPO"); }
