// What offers entries to the scene's render queue: it hands out its parts, and keeps each
// alive for as long as it may be queued. Owned by its implementer, never by the queue.
#pragma once

class RenderQueueObjectPart;

class RenderQueueObject {
public:
    virtual int GetPartCount() = 0;
    // 0 <= index < GetPartCount ().
    virtual RenderQueueObjectPart* GetPart(int index) = 0;

protected:
    // Not deleted through this interface.
    ~RenderQueueObject() = default;
};
