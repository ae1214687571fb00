/*
 * Ties a game-server connection to the engine's frame loop: every update passes the frame's
 * unscaled time to the connection's ParseStream, so its timers follow real time even when game
 * time is scaled. The first component constructed takes the static instance slot. A WebSocket
 * connect builds a new wrapper and follows its handshake from a routine, one check per frame,
 * while sending or receiving without a wrapper does nothing or gives no value.
 */
#include "net/MainThreadDispatcher.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "net/PvServer.hpp"

namespace ludo::net {

MainThreadDispatcher* MainThreadDispatcher::_instance = nullptr;

namespace {

engine::Routine connectRoutine(EditorWebSocket* ws) {
    // The wrapper is owned by the dispatcher, which stops this routine when it goes away; a new
    // connect replaces the wrapper only after stopping the routine of the old one.
    ws->Connect();
    while (!ws->connectFinished())
        co_await engine::nextFrame();
    engine::Log::info("PVS m_IsConnected:::::::::={}", ws->isConnected() ? "True" : "False");
}

} // namespace

MainThreadDispatcher::MainThreadDispatcher() {
    if (!_instance) {
        _instance = this;
        kept_ = true;
        if (engine::Engine::exists()) engine::Engine::instance().dontDestroyOnLoad(gameObject());
    }
}

MainThreadDispatcher::~MainThreadDispatcher() {
    // The check lets a second dispatcher go away without clearing the slot of the first one.
    if (_instance == this) _instance = nullptr;
}

void MainThreadDispatcher::update() {
    if (pvServer && engine::Engine::exists())
        pvServer->ParseStream(engine::Engine::instance().time().unscaledDeltaTime);
}

void MainThreadDispatcher::onDestroy() {
    if (pvServer) pvServer->disconnect();
    if (_instance == this) _instance = nullptr;
}

void MainThreadDispatcher::connect(const std::string& mUri, EditorWebSocket::Options options) {
    // The running routine holds a raw pointer to the old wrapper, so it has to stop before the
    // next line destroys that wrapper.
    stopAllRoutines();
    editorWebSocket = std::make_unique<EditorWebSocket>(mUri, std::move(options));
    (void)startRoutine(connectRoutine(editorWebSocket.get()));
}

void MainThreadDispatcher::SendString(std::string str) {
    if (editorWebSocket) editorWebSocket->Send(std::move(str));
}

std::optional<std::string> MainThreadDispatcher::RecvString() {
    if (!editorWebSocket) return std::nullopt;
    return editorWebSocket->Recv();
}

bool MainThreadDispatcher::isWebConnect() const {
    return editorWebSocket && editorWebSocket->isConnected();
}

bool MainThreadDispatcher::Exists() {
    return _instance != nullptr;
}

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    if (!_instance) engine::Log::error("PVS no MainThreadDispatcher exists; create the connection first");
    return _instance;
}

} // namespace ludo::net
