#pragma once

namespace scene::display {
class BitmapData;
}

namespace scene::gl {

// Queues a GL texture name for deletion; the renderer deletes queued names at the start of its next
// frame, while its context is current. Name 0 is ignored. Safe to call without any GL context and from any thread.
void releaseTexture(unsigned name);

// Takes a bitmap that is going away off the renderer's list of textures it lets go when they are not
// drawn for a while. Safe from any thread; call it before the bitmap's members go.
void forgetIdleTexture(const display::BitmapData* bitmap);

}  // namespace scene::gl
