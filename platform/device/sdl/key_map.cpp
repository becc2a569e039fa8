/*
 * Translates SDL key codes in two separate ways: to the program's virtual keys, and to the
 * driver's own Ctrl+Alt combinations. Both are pure lookups without state.
 */
#include "platform/device/sdl/key_map.h"

namespace ov::sdl {
namespace {

constexpr UINT kVkInsert = 0x2D;

struct KeyEntry {
    SDL_Keycode key;
    UINT vk;
};

constexpr KeyEntry kKeys[] = {
    {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},   {SDLK_BACKSPACE, VK_BACK},  {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},         {SDLK_DELETE, VK_DELETE}, {SDLK_INSERT, kVkInsert},
    {SDLK_LEFT, VK_LEFT},     {SDLK_RIGHT, VK_RIGHT},     {SDLK_UP, VK_UP},         {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
};

}  // namespace

// Letters, digits and F1 to F12 are runs in both codings, so an offset is enough: SDLK_c is 2 past
// SDLK_a and gives 'C'. The rest goes through the table, where left and right Shift or Ctrl become
// one code.
UINT VirtualKeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return UINT('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return UINT('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return UINT(VK_F1 + (key - SDLK_F1));
    for (const KeyEntry& entry : kKeys)
        if (entry.key == key) return entry.vk;
    return 0;
}

DriverKey DriverKeyOf(SDL_Keycode key, Uint16 modifiers) {
    // Each mask covers the left and right key, so either side will do, but both Ctrl and Alt must
    // be held.
    if (!(modifiers & KMOD_CTRL) || !(modifiers & KMOD_ALT)) return DriverKey::None;
    if (key == SDLK_m) return (modifiers & KMOD_SHIFT) ? DriverKey::PreviousMode : DriverKey::NextMode;
    if (key == SDLK_s) return DriverKey::SwapEyes;
    if (key == SDLK_r) return DriverKey::SwitchResolution;
    if (key == SDLK_RIGHT) return DriverKey::DepthApart;
    if (key == SDLK_LEFT) return DriverKey::DepthTogether;
    if (key == SDLK_0 || key == SDLK_KP_0) return DriverKey::DepthNone;
    return DriverKey::None;
}

}  // namespace ov::sdl
