#pragma once

namespace scene::gl {

// Queues a GL texture name for deletion; the renderer deletes queued names at the start of its next
// frame, while its context is current. Name 0 is ignored. Safe to call without any GL context and from any thread.
void releaseTexture(unsigned name);

}  // namespace scene::gl
