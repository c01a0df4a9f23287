/*
 * Thin calls to SDL_ShowCursor, with the visible state held by SDL and not here.
 */
#include "scene/ui/Mouse.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>

namespace scene::ui {

void Mouse::show() { SDL_ShowCursor(SDL_ENABLE); }

void Mouse::hide() { SDL_ShowCursor(SDL_DISABLE); }

bool Mouse::isShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace scene::ui
