// MainThreadDispatcher: the engine component on the kept object "PAVO_SERVER" that pumps the
// game-server connection once per frame and holds the WebSocket wrapper of the WebSocket transport.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.hpp"
#include "net/EditorWebSocket.hpp"

namespace ludo::net {

class PvServer;

class MainThreadDispatcher : public engine::Component {
public:
    /// The first dispatcher becomes the instance and keeps its object across scene loads.
    MainThreadDispatcher();
    ~MainThreadDispatcher() override;

    /// The connection pumped every frame (borrowed; the connection clears it when it goes away).
    PvServer* pvServer = nullptr;
    /// The current WebSocket wrapper, or none.
    std::unique_ptr<EditorWebSocket> editorWebSocket;

    /// Makes a new wrapper for `mUri` and starts its connect routine on this component.
    void connect(const std::string& mUri, EditorWebSocket::Options options = {});
    void SendString(std::string str);
    std::optional<std::string> RecvString();
    bool isWebConnect() const;

    static bool Exists();
    /// The instance; null, after an error line, when there is none.
    static MainThreadDispatcher* Instance();

protected:
    void update() override;
    void onDestroy() override;

private:
    static MainThreadDispatcher* _instance;
    bool kept_ = false;
};

} // namespace ludo::net
