// What hears the messages a scene script sends through the proxy (Proxy:SendMessage).
#pragma once

#include <string>

class ProxyMessageListener {
public:
    virtual void OnMessage(const std::string& message) = 0;

protected:
    ~ProxyMessageListener() = default;
};
