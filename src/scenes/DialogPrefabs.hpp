// The shared dialogs and run-wide objects as scene content: each builder lays out one dialog and
// binds its view's references. Scenes call the ones they use.
#pragma once

namespace ludo::engine {
class GameObject;
class Scene;
} // namespace ludo::engine

namespace ludo::ui {
class ConfirmView;
class InformationView;
class LoaderView;
class MessageView;
} // namespace ludo::ui

namespace ludo::scenes {

/// The message dialog, hidden, as the last child of `canvas`.
ui::MessageView& buildMessageView(engine::GameObject& canvas);
/// The loader, hidden, as the last child of `canvas`.
ui::LoaderView& buildLoaderView(engine::GameObject& canvas);
/// The table information dialog, hidden, as the last child of `canvas`.
ui::InformationView& buildInformationView(engine::GameObject& canvas);
/// The confirmation dialog as a root of its own (it is kept across scene loads), hidden.
ui::ConfirmView& buildConfirmView(engine::Scene& scene);
/// The objects that live for the whole run and that this scene may be the first to need: the language
/// controller, the sound player, the confirmation dialog and the advert manager. Those already running
/// are left alone.
void ensureRunObjects(engine::Scene& scene);

} // namespace ludo::scenes
