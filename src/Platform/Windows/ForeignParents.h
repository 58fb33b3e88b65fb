// Children of windows of other processes: such a child lives in this process and
// goes when its parent does, whether that window is destroyed or its process
// ends without destroying it. Nothing tells this process either, so the thread's
// message retrieval looks now and then.
#pragma once

namespace Platform::Windowing {

// Destroys this thread's windows whose parent in another process is gone; looks at
// most once every few milliseconds.
void DestroyOrphanedChildren();

} // namespace Platform::Windowing
